// SPDX-License-Identifier: GPL-3.0-or-later
// What a host changes behind the editor's back shows on the screen: the
// pixels of a real window (read back from the X display after the message
// loop has run) follow the pitch lock and the program.

#include <gtest/gtest.h>

#include "editor/TalvenoriscoAudioProcessorEditor.h"
#include "helpers/MessagePump.h"
#include "helpers/ProcessorFixture.h"
#include "processor/FactoryPresets.h"

namespace
{
using testing_helpers::runMessageLoopFor;

struct HostChangeRepaintTest : ::testing::Test
{
    HostChangeRepaintTest()
        : editor (dynamic_cast<TalvenoriscoAudioProcessorEditor*> (processor.createEditor()))
    {
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
        runMessageLoopFor (300);
    }

    ~HostChangeRepaintTest() override { window.clearContentComponent(); }

    /** The editor's area as the X display shows it now, or a null image when it cannot be read. */
    juce::Image onScreen (juce::Rectangle<int> area)
    {
        const auto file = juce::File::createTempFile (".png");
        juce::ChildProcess import;

        if (!import.start (juce::StringArray{"import", "-window", "root", file.getFullPathName()}) ||
            !import.waitForProcessToFinish (20000) || import.getExitCode() != 0)
            return {};

        const auto screen = juce::ImageFileFormat::loadFrom (file);
        file.deleteFile();
        return screen.isValid() ? screen.getClippedImage (area + editor->getScreenPosition()).createCopy()
                                : juce::Image();
    }

    /** Pixels whose colour differs by more than a few steps between two images of one size. */
    static int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const int distance = std::abs (p.getRed() - q.getRed()) +
                                     std::abs (p.getGreen() - q.getGreen()) +
                                     std::abs (p.getBlue() - q.getBlue());
                count += distance > 12 ? 1 : 0;
            }

        return count;
    }

    /** After the host's change and the message loop, the screen shows what a fresh paint draws. */
    void expectScreenFollows (juce::Rectangle<int> area, const std::function<void()>& hostChange)
    {
        const auto before = onScreen (area);

        if (before.isNull())
            GTEST_SKIP() << "this display cannot be read back (ImageMagick's import failed)";

        hostChange();
        runMessageLoopFor (300);
        const auto after = onScreen (area);
        const auto fresh = editor->createComponentSnapshot (area, false);

        ASSERT_FALSE (after.isNull());
        EXPECT_GT (differingPixels (before, fresh), 20) << "the change should show";
        EXPECT_LT (differingPixels (after, fresh), 5) << "the screen still shows what was there before";
    }

    TalvenoriscoAudioProcessor processor;
    std::unique_ptr<TalvenoriscoAudioProcessorEditor> editor;
    juce::DocumentWindow window{"Talvenorisco", juce::Colours::black, 0};
};

TEST_F (HostChangeRepaintTest, PadlockFollowsTheLockSwitchedByTheHost)
{
    expectScreenFollows (EditorLayout::padlockArea,
                         [this] { testing_helpers::setPlain (processor, "SHIMMER_PITCH_LOCK", 1.0f); });
}

TEST_F (HostChangeRepaintTest, PresetBarFollowsTheProgramChosenByTheHost)
{
    // With the randomizer amounts already at the program's, no fader moves
    // (a fader's move repaints the whole editor): only the name changes.
    const auto& program = factoryPresets[3];

    for (int slot = 0; slot < numSlots; ++slot)
        testing_helpers::setPlain (processor, slotAmountIds[(size_t)slot], program.amounts[(size_t)slot]);

    runMessageLoopFor (300);
    expectScreenFollows (EditorLayout::presetNameArea(), [this] { processor.setCurrentProgram (3); });
}
} // namespace
