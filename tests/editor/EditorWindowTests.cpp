// Editor tests that need a real display (run under Xvfb): the preset menu is a
// desktop window of its own.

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
} // namespace
