// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/StandaloneStartup.h"
#include "helpers/ProcessorFixture.h"

using testing_helpers::getPlain;
using testing_helpers::setPlain;

namespace
{
// Either source may be left empty: an empty File means no state file and an empty optional means
// no preset. The other options keep their defaults.
StandaloneOptions startingWith (const juce::File& stateFile, std::optional<int> presetIndex)
{
    StandaloneOptions options;
    options.stateFile = stateFile;
    options.presetIndex = presetIndex;
    return options;
}
} // namespace

TEST (StandaloneStartup, SavedStateComesBackThroughTheStateOption)
{
    // TemporaryFile picks an unused name and deletes the file when the test ends.
    const juce::TemporaryFile stateFile (".state");
    TalvenoriscoAudioProcessor saved;
    setPlain (saved, "DECAY", 0.75f);
    setPlain (saved, "MIX", 0.25f);
    ASSERT_TRUE (StandaloneStartup::saveStateFile (saved, stateFile.getFile()).wasOk());

    TalvenoriscoAudioProcessor restored;
    ASSERT_TRUE (
        StandaloneStartup::applyStartingSound (restored, startingWith (stateFile.getFile(), {})).wasOk());

    // Comparing the whole state blobs covers everything the processor stores, not just the two
    // values set above. The direct read of MIX then shows that the changed value itself arrived.
    juce::MemoryBlock savedBlob, restoredBlob;
    saved.getStateInformation (savedBlob);
    restored.getStateInformation (restoredBlob);
    EXPECT_EQ (savedBlob, restoredBlob);
    EXPECT_FLOAT_EQ (getPlain (restored, "MIX"), 0.25f);
}

TEST (StandaloneStartup, PresetOptionSelectsTheFactoryProgram)
{
    TalvenoriscoAudioProcessor processor;
    // The index counts from zero and is the program number the processor reports afterwards.
    ASSERT_TRUE (StandaloneStartup::applyStartingSound (processor, startingWith ({}, 2)).wasOk());
    EXPECT_EQ (processor.getCurrentProgram(), 2);
}

// Covers two ways to fail: a file that exists but holds other XML, and a sibling path where no
// file was written. Both must name the full path in the error.
TEST (StandaloneStartup, RefusesAFileThatIsNoStateAndKeepsTheSound)
{
    const juce::TemporaryFile notAState (".state");
    ASSERT_TRUE (notAState.getFile().replaceWithText ("<not-a-state/>"));

    TalvenoriscoAudioProcessor processor;
    setPlain (processor, "MIX", 0.25f);

    for (const auto& file : {notAState.getFile(), notAState.getFile().getSiblingFile ("missing.state")})
    {
        const auto result = StandaloneStartup::applyStartingSound (processor, startingWith (file, {}));
        EXPECT_TRUE (result.failed()) << file.getFullPathName();
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
    }

    // Checked after both failures, so neither attempt may have reset or partly changed the sound
    // set before them.
    EXPECT_FLOAT_EQ (getPlain (processor, "MIX"), 0.25f);
}

TEST (StandaloneStartup, FailedSaveLeavesNoFile)
{
    TalvenoriscoAudioProcessor processor;
    // getChildFile only builds a path and creates nothing, so the parent folder is absent and the
    // file cannot be written.
    const auto target = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("no-such-folder-talvenorisco")
                            .getChildFile ("out.state");

    // A failed save must report the failure and also leave nothing behind at the target path.
    EXPECT_TRUE (StandaloneStartup::saveStateFile (processor, target).failed());
    EXPECT_FALSE (target.exists());
}
