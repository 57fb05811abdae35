// Editor tests that need a real display (run under Xvfb): the preset and zoom
// menus are desktop windows of their own, and the zoom tests drive a real
// pointer with xdotool.

#include <gtest/gtest.h>

#include "editor/TalvenoriscoAudioProcessorEditor.h"
#include "helpers/MessagePump.h"

namespace
{
using testing_helpers::runMessageLoopFor;

struct PresetMenuTest : ::testing::Test
{
    PresetMenuTest()
        : editor (dynamic_cast<TalvenoriscoAudioProcessorEditor*> (processor.createEditor()))
    {
        // A framework window around the editor, as the standalone application has.
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (100, 100);
        window.setVisible (true);
        runMessageLoopFor (100);
    }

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
        runMessageLoopFor (200);

        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* other = desktop.getComponent (i); other != &window)
                return other;

        return nullptr;
    }

    void press (juce::Component& menu, int keyCode, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            menu.keyPressed (juce::KeyPress (keyCode));

        runMessageLoopFor (100);
    }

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
    ASSERT_EQ (menu->getNumChildComponents(), processor.getNumPrograms());

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        auto* item = menu->getChildComponent (i)->getAccessibilityHandler();
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getTitle(), processor.getProgramName (i)) << i;
        EXPECT_EQ (item->getCurrentState().isChecked(), i == 3) << i;
    }
}

TEST_F (PresetMenuTest, ChoosingAnItemSelectsThatProgram)
{
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    press (*menu, juce::KeyPress::downKey, 3);
    press (*menu, juce::KeyPress::returnKey);

    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_EQ (editor->getPaintState().programName, "03. Angelic Cathedral");
}

TEST_F (PresetMenuTest, EscapeLeavesTheProgramUnchanged)
{
    processor.setCurrentProgram (5);
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    press (*menu, juce::KeyPress::escapeKey);

    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 1);
}

TEST_F (PresetMenuTest, ClosingTheEditorWhileItsMenuIsOpenIsSafe)
{
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    press (*menu, juce::KeyPress::downKey, 2);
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
        UserSettings().setEditorZoom (1.0f);
    }

    void open()
    {
        editor.reset (dynamic_cast<TalvenoriscoAudioProcessorEditor*> (processor.createEditor()));
        holder.addAndMakeVisible (*editor);
        holder.childBoundsChanged (editor.get());
        window.setContentNonOwned (&holder, true);
        window.setTopLeftPosition (50, 50);
        window.setVisible (true);
        runMessageLoopFor (200);
    }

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
        ASSERT_TRUE (xdotool.start ("xdotool " + commands));
        ASSERT_TRUE (xdotool.waitForProcessToFinish (10000));
        runMessageLoopFor (300);
    }

    static juce::String at (juce::Point<int> screenPoint)
    {
        return "mousemove --sync " + juce::String (screenPoint.x) + " " + juce::String (screenPoint.y);
    }

    juce::Rectangle<int> contentSize() const { return holder.getBounds().withZeroOrigin(); }

    /** The open menu's item with this title, or nullptr. */
    static juce::Component* menuItem (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            for (auto* item : desktop.getComponent (i)->getChildren())
                if (auto* handler = item->getAccessibilityHandler();
                    handler != nullptr && handler->getTitle() == title)
                    return item;

        return nullptr;
    }

    void chooseZoomFromTheBadge (const juce::String& title)
    {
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
    ASSERT_NE (window.getPeer(), nullptr);
    EXPECT_EQ (window.getPeer()->getBounds().getWidth(), window.getWidth()) << "the native window follows";
    EXPECT_EQ (window.getWidth(), 1880 + window.getContentComponentBorder().getLeftAndRight());
}

TEST_F (ZoomWindowTest, DraggingTheCornerZoomsWithTheAspectRatioKept)
{
    const auto grip = editor->localPointToGlobal (
        juce::Point<int> (EditorLayout::editorWidth - 6, EditorLayout::editorHeight - 6));
    pointer (at (grip) + " mousedown 1 " + at (grip + juce::Point<int> (150, 20)) + " " +
             at (grip + juce::Point<int> (300, 40)) + " mouseup 1");

    const auto size = contentSize();
    EXPECT_GT (editor->getZoom(), 1.2f);
    EXPECT_LT (editor->getZoom(), 1.4f);
    EXPECT_NEAR ((float)size.getWidth() / (float)size.getHeight(), 940.0f / 490.0f, 0.01f) << size.toString();
    EXPECT_NEAR ((float)size.getWidth(), 940.0f * editor->getZoom(), 1.0f);

    // Far past the largest size, the zoom stops at 200 %.
    const auto bigGrip = editor->localPointToGlobal (
        juce::Point<int> (EditorLayout::editorWidth - 6, EditorLayout::editorHeight - 6));
    pointer (at (bigGrip) + " mousedown 1 " + at (bigGrip + juce::Point<int> (900, 100)) + " mouseup 1");
    EXPECT_FLOAT_EQ (editor->getZoom(), 2.0f);
    EXPECT_EQ (contentSize(), juce::Rectangle<int> (1880, 980));
}

TEST_F (ZoomWindowTest, CtrlWithPlusMinusAndZeroOnTheKeyboardZoomTheWindow)
{
    // A click on the editor's bare surface gives it the keyboard.
    pointer (at (editor->localPointToGlobal (juce::Point<int> (400, 275))) + " click 1 key ctrl+plus");
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.25f);
    EXPECT_EQ (contentSize(), juce::Rectangle<int> (1175, 613));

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

    close();
    open();

    EXPECT_FLOAT_EQ (editor->getZoom(), 1.5f);
    EXPECT_EQ (contentSize(), juce::Rectangle<int> (1410, 735));
}
} // namespace
