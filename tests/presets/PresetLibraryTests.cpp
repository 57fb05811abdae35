// SPDX-License-Identifier: GPL-3.0-or-later
// The user's preset folder: where it is, what it accepts, how it survives damage,
// and that a saved preset sounds exactly as the state it was saved from.

#include <gtest/gtest.h>

#include "Renderer.h"
#include "helpers/ProcessorFixture.h"
#include "helpers/ScopedDataHome.h"
#include "presets/PresetLibrary.h"
#include "processor/FactoryPresets.h"
#include "processor/StatePersistence.h"

namespace
{
using testing_helpers::bitIdentical;
using testing_helpers::ScopedDataHome;
using testing_helpers::setPlain;

// Fixed, so that each call of renderWith builds the same noise. With differing input the bit-exact
// comparisons would say nothing about the presets.
constexpr uint32_t noiseSeed = 20261215;

juce::MemoryBlock stateOf (TalvenoriscoAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** A state unlike the defaults: preset 6 with a few controls moved. */
juce::MemoryBlock someState()
{
    TalvenoriscoAudioProcessor processor;
    processor.setCurrentProgram (5);
    setPlain (processor, ParamIds::size, 3.7f);
    setPlain (processor, ParamIds::mix, 0.62f);
    setPlain (processor, ParamIds::freeze, 1.0f);
    return stateOf (processor);
}

// The order of the members matters: C++ builds them as declared, so dataHome is in place before
// library works out its folder. GoogleTest builds a new fixture for each test, so a test starts
// with a library object of its own.
struct PresetLibraryTest : ::testing::Test
{
    ScopedDataHome dataHome;
    PresetLibrary library;
};

//==============================================================================
TEST_F (PresetLibraryTest, FolderIsUnderTheDataHomeOrItsDefault)
{
    EXPECT_EQ (library.getFolder(), dataHome.presetFolder());

    const auto defaultFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                   .getChildFile (".local/share/talvenorisco/presets");

    // A relative XDG_DATA_HOME is ignored, as the base directory rules say.
    for (const char* value : {"", "relative/data"})
    {
        // The last argument makes setenv replace a value that is already set. The check then asks
        // the static defaultFolder, because library got its folder before this change.
        setenv ("XDG_DATA_HOME", value, 1);
        EXPECT_EQ (PresetLibrary::defaultFolder(), defaultFolder) << value;
    }
}

TEST_F (PresetLibraryTest, FirstSaveCreatesTheFolderAndLoadGivesBackTheSameState)
{
    // Building a library must not create the folder, and listing a folder that doesn't exist gives
    // an empty list. Only the first save creates it.
    ASSERT_FALSE (library.getFolder().exists());
    EXPECT_TRUE (library.list().empty());

    const auto state = someState();
    ASSERT_TRUE (library.save ("Wide Plate", state).wasOk());

    EXPECT_TRUE (library.getFolder().isDirectory());
    EXPECT_TRUE (library.getFolder().getChildFile ("Wide Plate.tvnpreset").existsAsFile());

    juce::MemoryBlock loaded;
    ASSERT_TRUE (library.load ("Wide Plate", loaded).wasOk());
    EXPECT_EQ (loaded, state);
}

TEST_F (PresetLibraryTest, SavingOverAPresetReplacesItAndLeavesNoOtherFile)
{
    ASSERT_TRUE (library.save ("Room", someState()).wasOk());

    TalvenoriscoAudioProcessor other;
    // This processor keeps its initial settings, so its state differs from someState(). If the
    // second save were dropped, the load below would return the older bytes and the comparison
    // would fail.
    const auto newer = stateOf (other);
    ASSERT_TRUE (library.save ("Room", newer).wasOk());

    juce::MemoryBlock loaded;
    ASSERT_TRUE (library.load ("Room", loaded).wasOk());
    EXPECT_EQ (loaded, newer);
    // Counts files and directories, hidden ones included, so a temporary file left behind by a
    // save would raise the count above 1.
    EXPECT_EQ (library.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

// One row of the table below: a name that must be refused, and a fragment the error message must
// contain. Matching a fragment leaves the rest of the wording free to change.
struct RefusedName
{
    const char* name;
    const char* reasonPart;
};

class RefusedNameTest : public PresetLibraryTest, public ::testing::WithParamInterface<RefusedName>
{
};

TEST_P (RefusedNameTest, IsRefusedWithTheReasonAndNothingIsWritten)
{
    const auto checked = PresetLibrary::checkName (juce::String::fromUTF8 (GetParam().name));
    ASSERT_TRUE (checked.failed());
    EXPECT_TRUE (checked.getErrorMessage().contains (GetParam().reasonPart)) << checked.getErrorMessage();

    const auto saved = library.save (juce::String::fromUTF8 (GetParam().name), someState());
    // save has to give the same message as checkName, and the folder must still be absent
    // afterwards, which shows that the refusal comes before anything is created on disk.
    EXPECT_EQ (saved.getErrorMessage(), checked.getErrorMessage());
    EXPECT_FALSE (library.getFolder().exists());
}

// Some names break more than one rule, and the expected fragment fixes which one is reported:
// "../escape" also holds a slash but must be refused for its dot, and a name of three spaces
// counts as no name at all. The last row, in lower case and without a number, shows that the
// factory check is wider than an exact match.
INSTANTIATE_TEST_SUITE_P (
    Names, RefusedNameTest,
    ::testing::Values (RefusedName{"", "needs a name"}, RefusedName{"   ", "needs a name"},
                       RefusedName{" Hall", "space"}, RefusedName{"Hall ", "space"},
                       RefusedName{".hidden", "dot"}, RefusedName{"..", "dot"},
                       RefusedName{"a/b", "cannot contain"}, RefusedName{"../escape", "dot"},
                       RefusedName{"what?", "cannot contain"}, RefusedName{"C:drive", "cannot contain"},
                       RefusedName{"back\\slash", "cannot contain"},
                       RefusedName{"tab\there", "cannot contain"},
                       RefusedName{"01. Init Default", "factory preset"},
                       RefusedName{"angelic cathedral", "factory preset"}));

TEST_F (PresetLibraryTest, AcceptsOrdinaryAndNonAsciiNames)
{
    // The escaped bytes are UTF-8 for two accented letters. They go through fromUTF8 because
    // juce::String's plain const char* constructor expects ASCII.
    for (const auto* name : {"My Hall", "Hall 2.0 (dark)", "\xc3\x85ngstr\xc3\xb6m #3", "a-b_c"})
        EXPECT_TRUE (PresetLibrary::checkName (juce::String::fromUTF8 (name)).wasOk()) << name;

    // Both sides of the length limit: 100 characters pass and 101 fail.
    EXPECT_TRUE (PresetLibrary::checkName (juce::String::repeatedString ("x", 100)).wasOk());
    EXPECT_TRUE (PresetLibrary::checkName (juce::String::repeatedString ("x", 101)).failed());
}

TEST_F (PresetLibraryTest, DamagedFilesAreListedWithTheirReasonAndNeverStopTheOthers)
{
    // The leading letters fix the order of the list and put damaged files before, between and
    // after the good ones, so a listing that stopped at the first bad file would lose at least one
    // good preset.
    ASSERT_TRUE (library.save ("b good", someState()).wasOk());
    ASSERT_TRUE (library.save ("d good", someState()).wasOk());

    const auto folder = library.getFolder();
    const auto valid = someState();
    folder.getChildFile ("a empty.tvnpreset").create();
    folder.getChildFile ("c text.tvnpreset").replaceWithText ("not a state at all");
    folder.getChildFile ("e truncated.tvnpreset").replaceWithData (valid.getData(), valid.getSize() / 2);
    juce::MemoryBlock foreign;
    // copyXmlToBinary wraps the XML in JUCE's own binary form, so this file can be decoded and
    // only its root tag is wrong. The problem text is expected to name that tag.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), foreign);
    folder.getChildFile ("f foreign.tvnpreset").replaceWithData (foreign.getData(), foreign.getSize());
    folder.getChildFile ("g folder.tvnpreset").createDirectory();
    // The content is a valid state, and only the name is at fault. It is written directly because
    // save refuses factory names.
    folder.getChildFile ("01. Init Default.tvnpreset").replaceWithData (valid.getData(), valid.getSize());
    folder.getChildFile ("notes.txt").replaceWithText ("not a preset file");
    folder.getChildFile (".h hidden.tvnpreset").replaceWithText ("what a save cut short leaves");

    const auto entries = library.list();
    juce::StringArray names;

    for (const auto& entry : entries)
        names.add (entry.name);

    // Three entries of the folder are missing here on purpose: the directory with the preset
    // ending, the text file with another ending and the file whose name starts with a dot.
    EXPECT_EQ (names.joinIntoString ("|"),
               "01. Init Default|a empty|b good|c text|d good|e truncated|f foreign");

    for (const auto& entry : entries)
    {
        const bool good = entry.name.endsWith ("good");
        EXPECT_EQ (entry.isLoadable(), good) << entry.name << ": " << entry.problem;

        juce::MemoryBlock state;
        const auto loaded = library.load (entry.name, state);
        EXPECT_EQ (loaded.wasOk(), good) << entry.name;

        if (!good)
        {
            // The reason shown in the list must appear again in the error from load, so the user
            // reads the same explanation in both places.
            EXPECT_TRUE (loaded.getErrorMessage().contains (entry.problem)) << loaded.getErrorMessage();
        }
    }

    EXPECT_TRUE (entries[0].problem.contains ("factory preset")) << entries[0].problem;
    EXPECT_TRUE (entries[6].problem.contains ("SomethingElse")) << entries[6].problem;
}

TEST_F (PresetLibraryTest, ListsInNameOrderIgnoringCaseWithNumbersInOrder)
{
    // Saved out of order. A plain character sort would put "Hall 10" before "Hall 9" and both
    // before "beta", since capitals sort ahead of small letters.
    for (const auto* name : {"beta", "Alpha", "Hall 10", "Hall 9"})
        ASSERT_TRUE (library.save (name, someState()).wasOk());

    juce::StringArray names;

    for (const auto& entry : library.list())
        names.add (entry.name);

    EXPECT_EQ (names.joinIntoString ("|"), "Alpha|beta|Hall 9|Hall 10");
}

TEST_F (PresetLibraryTest, RenameAndRemove)
{
    ASSERT_TRUE (library.save ("One", someState()).wasOk());
    ASSERT_TRUE (library.save ("Two", someState()).wasOk());

    // Three ways to fail: the target is taken, the new name is not allowed, the source doesn't
    // exist. None of them may cost the user "One", which is checked straight after.
    EXPECT_TRUE (library.rename ("One", "Two").failed());
    EXPECT_TRUE (library.rename ("One", "a/b").failed());
    EXPECT_TRUE (library.rename ("Missing", "Three").failed());
    EXPECT_TRUE (library.contains ("One"));

    ASSERT_TRUE (library.rename ("One", "Three").wasOk());
    EXPECT_FALSE (library.contains ("One"));
    EXPECT_TRUE (library.contains ("Three"));

    ASSERT_TRUE (library.remove ("Three").wasOk());
    EXPECT_FALSE (library.contains ("Three"));
    EXPECT_TRUE (library.remove ("Three").failed());
    // Only "Two" is left: "One" became "Three", and "Three" was removed.
    EXPECT_EQ (library.list().size(), 1u);
}

//==============================================================================
juce::AudioBuffer<float> renderWith (const RenderOptions& options)
{
    // A new processor for each render, so no reverb tail or setting from an earlier one gets into
    // the comparison. The settings are applied before any audio runs.
    TalvenoriscoAudioProcessor processor;
    applySettings (processor, options);
    // Two channels of 24000 samples at 48000 Hz, which is half a second of noise.
    const InputSignal input{testing_helpers::makeNoise (2, 24000, noiseSeed), 48000.0};
    return renderSignal (processor, input, 1.0, 512, {});
}

TEST_F (PresetLibraryTest, AUserPresetRendersBitIdenticalToTheStateItWasSavedFrom)
{
    // The same bytes take both routes, once as a plain state file and once as a saved preset, so
    // any difference in sound would come from the route alone.
    const auto state = someState();
    const auto stateFile = dataHome.folder.getChildFile ("saved.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
    ASSERT_TRUE (library.save ("Saved Sound", state).wasOk());

    RenderOptions fromState;
    fromState.stateFile = stateFile;
    RenderOptions fromPreset;
    fromPreset.preset = "Saved Sound";

    const auto expected = renderWith (fromState);
    EXPECT_TRUE (bitIdentical (renderWith (fromPreset), expected));

    // Different from the defaults, so the comparison means something.
    EXPECT_FALSE (bitIdentical (renderWith (RenderOptions()), expected));
}

TEST_F (PresetLibraryTest, TheRendererListsUserPresetsAfterTheFactoryOnes)
{
    ASSERT_TRUE (library.save ("Mine", someState()).wasOk());
    library.getFolder().getChildFile ("Broken.tvnpreset").replaceWithText ("junk");

    TalvenoriscoAudioProcessor processor;
    // trimEnd drops the final line break, which could otherwise add an empty line to the count
    // below.
    const auto lines = juce::StringArray::fromLines (listPresets (processor).trimEnd());

    ASSERT_EQ (lines.size(), numFactoryPresets + 2);
    EXPECT_EQ (lines[0], "1  01. Init Default");
    EXPECT_TRUE (lines[8].startsWith ("user  Broken (cannot be loaded: ")) << lines[8];
    EXPECT_EQ (lines[9], "user  Mine");
}
} // namespace
