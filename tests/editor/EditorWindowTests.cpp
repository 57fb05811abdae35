// SPDX-License-Identifier: GPL-3.0-or-later
// Editor tests that need a real display (run under Xvfb): the preset and zoom
// menus are desktop windows of their own, and the zoom and user-preset tests
// drive a real pointer with xdotool.

#include <gtest/gtest.h>

#include "editor/TalvenoriscoAudioProcessorEditor.h"
#include "helpers/MessagePump.h"
#include "helpers/ScopedDataHome.h"
#include "presets/PresetLibrary.h"

namespace
{
using testing_helpers::runMessageLoopFor;

// Shows the editor in a real window and opens its preset menu with a synthetic mouse event. Menus
// are separate desktop windows, so the helpers look for them on the desktop and pump the message
// loop after each action.
struct PresetMenuTest : ::testing::Test
{
    PresetMenuTest()
        : editor (dynamic_cast<TalvenoriscoAudioProcessorEditor*> (processor.createEditor()))
    {
        // A framework window around the editor, as the standalone application has.
        window.setContentNonOwned (editor.get(), true);
        // The content is not owned by the window, so the unique_ptr stays the editor's only owner.
        // The true above makes the window take its size from the editor.
        window.setTopLeftPosition (100, 100);
        window.setVisible (true);
        runMessageLoopFor (100);
    }

    // Menus are dismissed first so that none outlives the test and gets mistaken for the next
    // test's menu. The window then lets go of the editor before the members are destroyed.
    ~PresetMenuTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window.clearContentComponent();
    }

    /** Clicks the preset pill and returns the menu window that opens, or nullptr. */
    juce::Component* openMenu()
    {
        const auto now = juce::Time::getCurrentTime();
        const auto pill = EditorLayout::presetNameArea().getCentre().toFloat();
        // Calls the handler directly with a made-up event, so no pointer has to move. The position
        // is in the editor's own coordinates, and the 1 near the end is the click count.
        editor->mouseDown ({juce::Desktop::getInstance().getMainMouseSource(),
                            pill,
                            {},
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            editor.get(),
                            editor.get(),
                            now,
                            pill,
                            now,
                            1,
                            false});
        // The menu appears while messages are dispatched, so searching the desktop straight away
        // could miss it.
        runMessageLoopFor (200);

        auto& desktop = juce::Desktop::getInstance();

        // Takes the first desktop component that isn't the test's window, which identifies the
        // menu only while no other window is open. Close an earlier menu or dialog before calling
        // this.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* other = desktop.getComponent (i); other != &window)
                return other;

        return nullptr;
    }

    /** The titles of a menu's items, separators left out. */
    static juce::StringArray itemTitles (juce::Component& menu)
    {
        juce::StringArray titles;

        // The menu's children are its rows, and the titles keep their order. Tests rely on that to
        // find where the factory programs end.
        for (auto* item : menu.getChildren())
            if (auto* handler = item->getAccessibilityHandler();
                handler != nullptr && handler->getTitle().isNotEmpty())
                titles.add (handler->getTitle());

        return titles;
    }

    static juce::AccessibilityHandler* findItem (juce::Component& menu, const juce::String& title)
    {
        auto* item = findItemComponent (menu, title);
        return item != nullptr ? item->getAccessibilityHandler() : nullptr;
    }

    // Returns the first row whose accessible title matches exactly. The component gives a screen
    // position to click, while findItem gives the handler to read or invoke.
    static juce::Component* findItemComponent (juce::Component& menu, const juce::String& title)
    {
        for (auto* item : menu.getChildren())
            if (auto* handler = item->getAccessibilityHandler();
                handler != nullptr && handler->getTitle() == title)
                return item;

        return nullptr;
    }

    void press (juce::Component& menu, int keyCode, int times = 1)
    {
        // Keys go straight to the menu component, so the window needs no keyboard focus. All the
        // presses are sent before the loop runs once.
        for (int i = 0; i < times; ++i)
            menu.keyPressed (juce::KeyPress (keyCode));

        runMessageLoopFor (100);
    }

    // Members are destroyed in reverse order: the window first, then the editor, then the
    // processor the editor works on. Keep this order when adding members.
    TalvenoriscoAudioProcessor processor;
    std::unique_ptr<TalvenoriscoAudioProcessorEditor> editor;
    juce::DocumentWindow window{"Talvenorisco", juce::Colours::black, 0};
};

TEST_F (PresetMenuTest, ListsEveryProgramWithTheCurrentOneTicked)
{
    processor.setCurrentProgram (3);
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    // Under the preset bar.
    EXPECT_GE (menu->getScreenY(), editor->getScreenY() + EditorLayout::presetMenuTop);
    // Stops the test here if there are too few rows; otherwise the child lookup below could return
    // null and be dereferenced.
    ASSERT_GT (menu->getNumChildComponents(), processor.getNumPrograms());

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        // Row i must be program i, so the programs come first, in order and with no separator
        // among them.
        auto* item = menu->getChildComponent (i)->getAccessibilityHandler();
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getTitle(), processor.getProgramName (i)) << i;
        EXPECT_EQ (item->getCurrentState().isChecked(), i == 3) << i;
    }

    // With no user presets, the commands follow; renaming and deleting need a user preset.
    const auto titles = itemTitles (*menu);
    // Joining starts at the index equal to the program count, which skips the program titles and
    // leaves only the commands.
    EXPECT_EQ (titles.joinIntoString ("|", processor.getNumPrograms()),
               "Save preset...|Rename preset...|Delete preset|Show preset folder");
}

TEST_F (PresetMenuTest, ChoosingAnItemSelectsThatProgram)
{
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    // The first press highlights the first row, so three presses reach the third, program index 2.
    press (*menu, juce::KeyPress::downKey, 3);
    press (*menu, juce::KeyPress::returnKey);

    EXPECT_EQ (processor.getCurrentProgram(), 2);
    // The editor's displayed name is checked too, since the processor could change program without
    // the editor following.
    EXPECT_EQ (editor->getPaintState().programName, "03. Angelic Cathedral");
}

TEST_F (PresetMenuTest, EscapeLeavesTheProgramUnchanged)
{
    // A program other than the initial 0, so that a reset to the default would show as a change.
    processor.setCurrentProgram (5);
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    press (*menu, juce::KeyPress::escapeKey);

    EXPECT_EQ (processor.getCurrentProgram(), 5);
    // Only the test's own window is left, which shows that the menu really closed.
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 1);
}

TEST_F (PresetMenuTest, ClosingTheEditorWhileItsMenuIsOpenIsSafe)
{
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    // Highlights the second row, program 1, so that a choice still reaching the processor would
    // differ from the initial 0 checked at the end.
    press (*menu, juce::KeyPress::downKey, 2);
    // The editor is detached before it is destroyed, while the menu stays open as a desktop window
    // of its own.
    window.clearContentComponent();
    editor.reset();

    // Choosing an item now reaches no editor; the program stays as it was.
    press (*menu, juce::KeyPress::returnKey);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

//==============================================================================
/** A window around the editor that follows its zoomed size, as the plugin
    wrappers' and the standalone application's windows do.
*/
struct ZoomWindowTest : ::testing::Test
{
    /** The window's content: as large as the editor shows on screen. */
    struct Holder : juce::Component
    {
        // getLocalArea maps the editor's bounds through its transform into this component. The
        // editor's local size stays 940 by 490, so at a zoom of 2 the holder becomes 1880 by 980
        // and the window around it follows.
        void childBoundsChanged (juce::Component* child) override
        {
            setSize (getLocalArea (child, child->getLocalBounds()).getWidth(),
                     getLocalArea (child, child->getLocalBounds()).getHeight());
        }
    };

    ZoomWindowTest() { open(); }

    ~ZoomWindowTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        close();
        // The zoom is stored outside the fixture, so without this reset the next test would open
        // at the size this one left.
        UserSettings().setEditorZoom (1.0f);
    }

    // Builds a new editor around the same processor, so a test can call close and open to act as a
    // host that reopens the editor.
    void open()
    {
        editor.reset (dynamic_cast<TalvenoriscoAudioProcessorEditor*> (processor.createEditor()));
        holder.addAndMakeVisible (*editor);
        // Called by hand to give the holder its size before the window fits itself to it; adding a
        // child that already has its size doesn't trigger this callback.
        holder.childBoundsChanged (editor.get());
        window.setContentNonOwned (&holder, true);
        window.setTopLeftPosition (50, 50);
        window.setVisible (true);
        runMessageLoopFor (200);
    }

    // Takes things apart from the outside in: window from holder, holder from editor, then the
    // editor itself. The holder and the window are kept for the next open.
    void close()
    {
        window.clearContentComponent();
        holder.removeAllChildren();
        editor.reset();
        runMessageLoopFor (100);
    }

    /** Runs xdotool with the pointer commands given, then lets the window react. */
    static void pointer (const juce::String& commands)
    {
        juce::ChildProcess xdotool;
        // A failed ASSERT returns from this helper only. The calling test goes on and fails at its
        // own later checks as well.
        ASSERT_TRUE (xdotool.start ("xdotool " + commands));
        ASSERT_TRUE (xdotool.waitForProcessToFinish (10000));
        // The input arrives through the display server, so the events take effect only once the
        // message loop has run.
        runMessageLoopFor (300);
    }

    // Returns only a piece of a command line, so that moves, clicks and keys can be chained in one
    // xdotool run. With --sync, xdotool waits for the pointer to arrive before the next step.
    static juce::String at (juce::Point<int> screenPoint)
    {
        return "mousemove --sync " + juce::String (screenPoint.x) + " " + juce::String (screenPoint.y);
    }

    // Drops the position so that tests compare width and height alone.
    juce::Rectangle<int> contentSize() const { return holder.getBounds().withZeroOrigin(); }

    /** The open menu's item with this title, or nullptr. */
    static juce::Component* menuItem (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();

        // Searches the direct children of every desktop window, so the caller need not know which
        // of them is the menu.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            for (auto* item : desktop.getComponent (i)->getChildren())
                if (auto* handler = item->getAccessibilityHandler();
                    handler != nullptr && handler->getTitle() == title)
                    return item;

        return nullptr;
    }

    // Two real clicks: one on the badge to open the menu, one on the item. The item's position is
    // read only after the menu has opened, because its window is placed then.
    void chooseZoomFromTheBadge (const juce::String& title)
    {
        // localPointToGlobal includes the zoom, so the layout constant works at every scale.
        pointer (at (editor->localPointToGlobal (EditorLayout::zoomBadgeArea.getCentre())) + " click 1");
        auto* item = menuItem (title);
        ASSERT_NE (item, nullptr) << "no menu item " << title;
        pointer (at (item->getScreenBounds().getCentre()) + " click 1");
    }

    TalvenoriscoAudioProcessor processor;
    std::unique_ptr<TalvenoriscoAudioProcessorEditor> editor;
    Holder holder;
    juce::DocumentWindow window{"Talvenorisco", juce::Colours::black, 0};
};

TEST_F (ZoomWindowTest, BadgeMenuZoomsTheWindowTo1880By980At200Percent)
{
    ASSERT_EQ (contentSize(), juce::Rectangle<int> (940, 490));

    chooseZoomFromTheBadge ("200 %");

    EXPECT_FLOAT_EQ (editor->getZoom(), 2.0f);
    EXPECT_EQ (contentSize(), juce::Rectangle<int> (1880, 980));
    EXPECT_EQ (window.getContentComponent()->getBounds().getWidth(), 1880);
    // The peer is the native window behind the component. Comparing both widths catches a
    // component that grew while its native window stayed small.
    ASSERT_NE (window.getPeer(), nullptr);
    EXPECT_EQ (window.getPeer()->getBounds().getWidth(), window.getWidth()) << "the native window follows";
    // The window is wider than its content by the left and right borders, whose width is asked for
    // rather than assumed.
    EXPECT_EQ (window.getWidth(), 1880 + window.getContentComponentBorder().getLeftAndRight());
}

TEST_F (ZoomWindowTest, DraggingTheCornerZoomsWithTheAspectRatioKept)
{
    // Six units inside the bottom right corner, in unzoomed editor coordinates, which lands on the
    // resize corner.
    const auto grip = editor->localPointToGlobal (
        juce::Point<int> (EditorLayout::editorWidth - 6, EditorLayout::editorHeight - 6));
    // Drags 300 pixels right and 40 down, in two moves. By width that is (940 + 300) / 940, about
    // 1.32, inside the range below. By height alone it would be (490 + 40) / 490, about 1.08, and
    // fail.
    pointer (at (grip) + " mousedown 1 " + at (grip + juce::Point<int> (150, 20)) + " " +
             at (grip + juce::Point<int> (300, 40)) + " mouseup 1");

    const auto size = contentSize();
    EXPECT_GT (editor->getZoom(), 1.2f);
    EXPECT_LT (editor->getZoom(), 1.4f);
    // The sides are whole pixels, so rounding shifts the ratio slightly and an exact comparison
    // would fail.
    EXPECT_NEAR ((float)size.getWidth() / (float)size.getHeight(), 940.0f / 490.0f, 0.01f) << size.toString();
    EXPECT_NEAR ((float)size.getWidth(), 940.0f * editor->getZoom(), 1.0f);

    // Far past the largest size, the zoom stops at 200 %.
    const auto bigGrip = editor->localPointToGlobal (
        juce::Point<int> (EditorLayout::editorWidth - 6, EditorLayout::editorHeight - 6));
    // From about 1240 pixels wide, 900 more would be about 2140, a zoom near 2.28, so the limit of
    // 2 has to take effect.
    pointer (at (bigGrip) + " mousedown 1 " + at (bigGrip + juce::Point<int> (900, 100)) + " mouseup 1");
    EXPECT_FLOAT_EQ (editor->getZoom(), 2.0f);
    EXPECT_EQ (contentSize(), juce::Rectangle<int> (1880, 980));
}

TEST_F (ZoomWindowTest, CtrlWithPlusMinusAndZeroOnTheKeyboardZoomTheWindow)
{
    // A click on the editor's bare surface gives it the keyboard.
    pointer (at (editor->localPointToGlobal (juce::Point<int> (400, 275))) + " click 1 key ctrl+plus");
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.25f);
    // 940 x 1.25 is exactly 1175, while 490 x 1.25 is 612.5, which the holder rounds up to 613 to
    // contain the editor.
    EXPECT_EQ (contentSize(), juce::Rectangle<int> (1175, 613));

    // Two steps down from 1.25: the first goes to 1.0, the second to 0.75.
    pointer ("key ctrl+minus key ctrl+minus");
    EXPECT_FLOAT_EQ (editor->getZoom(), 0.75f);

    pointer ("key ctrl+0");
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.0f);
    EXPECT_EQ (contentSize(), juce::Rectangle<int> (940, 490));
}

TEST_F (ZoomWindowTest, TheZoomSurvivesClosingAndReopeningTheEditor)
{
    chooseZoomFromTheBadge ("150 %");
    ASSERT_FLOAT_EQ (editor->getZoom(), 1.5f);

    // The old editor is destroyed here, so the new one can't take the zoom from it and has to read
    // a stored value.
    close();
    open();

    EXPECT_FLOAT_EQ (editor->getZoom(), 1.5f);
    EXPECT_EQ (contentSize(), juce::Rectangle<int> (1410, 735));
}

//==============================================================================
/** Runs xdotool against the virtual display: the pointer and keys of a real user. */
void xdotool (const juce::StringArray& arguments)
{
    // Passes the arguments as a list, so a text with a space, such as "Night Drive", stays one
    // argument. The fixture's pointer helper passes one command line instead.
    juce::ChildProcess process;
    juce::StringArray command{"xdotool"};
    command.addArray (arguments);
    // The 0 asks for neither output stream, as nothing here reads them.
    ASSERT_TRUE (process.start (command, 0)) << command.joinIntoString (" ");
    ASSERT_TRUE (process.waitForProcessToFinish (10000)) << command.joinIntoString (" ");
    runMessageLoopFor (300);
}

void clickWithPointer (const juce::Component& component)
{
    // Read at the moment of the click, so the component must already be on screen in its final
    // place.
    const auto centre = component.getScreenBounds().getCentre();
    xdotool ({"mousemove", "--sync", juce::String (centre.x), juce::String (centre.y)});
    xdotool ({"click", "1"});
}

// A separate base because bases are constructed in the order they are listed. The data folder is
// then in place before the processor and the editor exist, and is destroyed after them.
struct WithPresetFolder
{
    testing_helpers::ScopedDataHome dataHome;
};

struct UserPresetWindowTest : WithPresetFolder, PresetMenuTest
{
    /** The desktop window of a type other than the editor's, or nullptr. */
    template <typename Window>
    static Window* findWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        // The cast tells windows apart by type, so an AlertWindow is found even while the test's
        // own window is open. A null result also serves as the check that a dialog has closed.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* found = dynamic_cast<Window*> (desktop.getComponent (i)))
                return found;

        return nullptr;
    }

    /** Clicks the preset pill with the pointer and returns the menu that opens. */
    juce::Component* openMenuWithPointer()
    {
        // Uses the real pointer, unlike openMenu, so the click also depends on the window's
        // position on screen.
        const auto pill = editor->localPointToGlobal (EditorLayout::presetNameArea().getCentre());
        xdotool ({"mousemove", "--sync", juce::String (pill.x), juce::String (pill.y)});
        xdotool ({"click", "1"});

        auto& desktop = juce::Desktop::getInstance();

        // As in openMenu, any other desktop window would be taken for the menu, so none may be
        // open at this point.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* other = desktop.getComponent (i); other != &window)
                return other;

        return nullptr;
    }

    static juce::Button* findButton (juce::Component& parent, const juce::String& text)
    {
        // Looks at direct children only; a button nested deeper is not found.
        for (auto* child : parent.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child);
                button != nullptr && button->getButtonText() == text)
                return button;

        return nullptr;
    }
};

TEST_F (UserPresetWindowTest, SavesAPresetThroughTheMenuAndListsItAfterTheEditorReopens)
{
    processor.setCurrentProgram (4);
    auto* menu = openMenuWithPointer();
    ASSERT_NE (menu, nullptr);

    auto* saveItem = findItemComponent (*menu, "Save preset...");
    ASSERT_NE (saveItem, nullptr);
    clickWithPointer (*saveItem);

    auto* dialog = findWindow<juce::AlertWindow>();
    ASSERT_NE (dialog, nullptr);
    auto* nameField = dialog->getTextEditor ("name");
    ASSERT_NE (nameField, nullptr);

    // The click gives the field keyboard focus, without which the typed keys would go elsewhere.
    // The delay between keys is in milliseconds.
    clickWithPointer (*nameField);
    xdotool ({"type", "--delay", "20", "Night Drive"});
    EXPECT_EQ (nameField->getText(), "Night Drive");

    auto* saveButton = findButton (*dialog, "Save");
    ASSERT_NE (saveButton, nullptr);
    clickWithPointer (*saveButton);

    // Saving under a free name must close the dialog without opening a question or an error.
    EXPECT_EQ (findWindow<juce::AlertWindow>(), nullptr);
    EXPECT_TRUE (dataHome.presetFolder().getChildFile ("Night Drive.tvnpreset").existsAsFile());
    EXPECT_EQ (editor->getPaintState().programName, "Night Drive");

    // Close the editor and open a new one, as a host does.
    window.clearContentComponent();
    editor.reset (dynamic_cast<TalvenoriscoAudioProcessorEditor*> (processor.createEditor()));
    window.setContentNonOwned (editor.get(), true);
    runMessageLoopFor (200);

    // The earlier menu is gone, so the pointer has to be replaced before it is used again.
    menu = openMenuWithPointer();
    ASSERT_NE (menu, nullptr);
    const auto titles = itemTitles (*menu);
    // User presets follow the factory programs, so the first of them has the index equal to the
    // program count.
    EXPECT_EQ (titles[processor.getNumPrograms()], "Night Drive") << titles.joinIntoString ("|");
    auto* saved = findItem (*menu, "Night Drive");
    ASSERT_NE (saved, nullptr);
    // The new editor must tick the user preset, so the fact that it is loaded has to outlast the
    // old editor.
    EXPECT_TRUE (saved->getCurrentState().isChecked());
}

/** Chooses a menu item as a screen reader would; false when it cannot be chosen. */
bool choose (juce::AccessibilityHandler* item)
{
    // A row that offers no press action counts as not choosable. The test below uses this to check
    // that deleting is unavailable while a factory program is loaded.
    if (item == nullptr || !item->getActions().contains (juce::AccessibilityActionType::press))
        return false;

    item->getActions().invoke (juce::AccessibilityActionType::press);
    runMessageLoopFor (200);
    return true;
}

void pressKey (juce::Component& window, int keyCode)
{
    // Delivers the key directly to the window given, whichever window has the focus.
    window.keyPressed (juce::KeyPress (keyCode));
    runMessageLoopFor (200);
}

TEST_F (UserPresetWindowTest, ATakenNameIsReplacedOnlyWhenConfirmedAndABadNameIsRefusedWithTheReason)
{
    const PresetLibrary library;
    const auto presetFile = dataHome.presetFolder().getChildFile ("Taken.tvnpreset");
    juce::MemoryBlock original;
    processor.getStateInformation (original);
    // Stores the state of the initial program, then switches to program 6. A replaced file must
    // therefore differ from the original blob.
    ASSERT_TRUE (library.save ("Taken", original).wasOk());
    processor.setCurrentProgram (6);

    // Tries to save under a name and returns the dialog that is open afterwards: a question, a
    // refusal, or null once the save has gone through. Null also means that the menu or the name
    // dialog didn't open, so callers assert on it.
    const auto saveAs = [this] (const juce::String& name) -> juce::AlertWindow*
    {
        auto* menu = openMenu();

        if (menu == nullptr || !choose (findItem (*menu, "Save preset...")))
            return nullptr;

        auto* dialog = findWindow<juce::AlertWindow>();

        if (dialog == nullptr)
            return nullptr;

        // Sets the text without typing, then confirms with Return as a user would.
        dialog->getTextEditor ("name")->setText (name);
        pressKey (*dialog, juce::KeyPress::returnKey);
        return findWindow<juce::AlertWindow>();
    };

    // Renaming and deleting need a user preset loaded.
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_FALSE (choose (findItem (*menu, "Delete preset")));
    // The refused choice leaves the menu open. It has to close here, or openMenu inside saveAs
    // could find this window again.
    pressKey (*menu, juce::KeyPress::escapeKey);

    auto* question = saveAs ("Taken");
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "Replace preset");
    // Escape declines, after which the file must keep its size and the editor must still show
    // program 6.
    pressKey (*question, juce::KeyPress::escapeKey);
    EXPECT_EQ (presetFile.getSize(), (juce::int64)original.getSize());
    EXPECT_EQ (editor->getPaintState().programName, "07. Ghost In The Void");

    question = saveAs ("Taken");
    ASSERT_NE (question, nullptr);
    // Return accepts the replacement. The file then holds a different state, and the editor shows
    // the saved preset as the loaded one.
    pressKey (*question, juce::KeyPress::returnKey);
    juce::MemoryBlock replaced;
    ASSERT_TRUE (library.load ("Taken", replaced).wasOk());
    EXPECT_NE (replaced, original);
    EXPECT_EQ (editor->getPaintState().programName, "Taken");

    // The slash makes the name unusable as a file name, so a refusal must appear instead of the
    // replace question.
    auto* refusal = saveAs ("night/day");
    ASSERT_NE (refusal, nullptr);
    EXPECT_EQ (refusal->getName(), "Cannot save the preset");
    pressKey (*refusal, juce::KeyPress::returnKey);
    EXPECT_EQ (findWindow<juce::AlertWindow>(), nullptr);
    // "Taken" is still the only preset, so the refused name left nothing in the folder.
    EXPECT_EQ (library.list().size(), 1u);

    // With a user preset loaded, it can be deleted.
    menu = openMenu();
    ASSERT_NE (menu, nullptr);
    // The same command that was unavailable earlier can be chosen now, because "Taken" is loaded.
    ASSERT_TRUE (choose (findItem (*menu, "Delete preset")));
    auto* confirmation = findWindow<juce::AlertWindow>();
    ASSERT_NE (confirmation, nullptr);
    // Deleting asks first, and Return confirms it; only then must the file be gone.
    pressKey (*confirmation, juce::KeyPress::returnKey);
    EXPECT_FALSE (presetFile.exists());
}
} // namespace
