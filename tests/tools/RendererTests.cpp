// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer as a user meets it: the built program run as a child process on
// generated files, plus its render step called directly for block-size checks.

#include <gtest/gtest.h>

#include <csignal>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include <sndfile.hh>

#include "CraftedAudioFiles.h"
#include "GeneratedSignals.h"
#include "Renderer.h"
#include "helpers/ProcessorFixture.h"
#include "processor/MalformedStateBlobs.h"

namespace
{
using testing_helpers::bitIdentical;
using testing_helpers::makeNoise;

constexpr uint32_t noiseSeed = 20261214;

// Guards around every run of the program: an address-space cap, so a run that
// would grow without bound fails instead of exhausting the machine, and a time
// limit, after which the run is stopped with exit code 124. Run through a
// shell, a crash shows as 128 plus its signal, never as 0 or 1.
constexpr const char* addressSpaceLimitKb = "4194304";
constexpr const char* timeLimitSeconds = "60";
constexpr int timedOut = 124;

struct RunResult
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

class RenderCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh name per run: CTest runs tests side by side in separate processes.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("talvenorisco-render-test-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory());
        folder.setAsCurrentWorkingDirectory(); // the commands name files relative to it
    }

    void TearDown() override
    {
        originalDirectory.setAsCurrentWorkingDirectory();
        folder.deleteRecursively();
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** Runs the program in the folder; extraLimits are shell commands run
        before it, such as "ulimit -f 0".
    */
    RunResult run (const juce::StringArray& arguments, const juce::String& extraLimits = {}) const
    {
        return runScript ("ulimit -v " + juce::String (addressSpaceLimitKb) + "; " + extraLimits + "\n" +
                              "timeout " + timeLimitSeconds + " \"$0\" \"$@\"",
                          arguments);
    }

    /** Runs the program and sends it the signal once its temporary output
        has appeared in the folder (the render is then under way), or after
        10 s; the exit code is 128 plus the signal when it ended the program.
    */
    RunResult runInterrupted (const juce::StringArray& arguments, const juce::String& signalName) const
    {
        const juce::String waitForTemporaryFile = "i=0; while [ $i -lt 200 ] && ! ls -A | grep -q "
                                                  "\"^[.]talvenorisco-\"; do sleep 0.05; i=$((i+1)); done";

        // The inner shell becomes the program (exec), in the foreground, where
        // SIGINT is not ignored as it is for a background job.
        return runScript ("ulimit -v " + juce::String (addressSpaceLimitKb) + "\n" + "sh -c '(" +
                              waitForTemporaryFile + "; kill -" + signalName +
                              " $$) & exec \"$0\" \"$@\"' \"$0\" \"$@\"",
                          arguments);
    }

    /** Runs a shell script with the program as $0 and the arguments as $@. */
    static RunResult runScript (const juce::String& script, const juce::StringArray& arguments)
    {
        juce::StringArray command{"/bin/sh", "-c", script, TALVENORISCO_RENDER_PATH};
        command.addArray (arguments);

        juce::ChildProcess process;
        RunResult result;

        if (process.start (command))
        {
            result.output = process.readAllProcessOutput();
            process.waitForProcessToFinish (120000);
            result.exitCode = (int)process.getExitCode();
        }

        return result;
    }

    /** Writes the bytes as a file, an empty one included (which replaceWithData deletes). */
    void writeBytes (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto target = file (name);
        target.deleteFile();
        target.create();
        target.appendData (bytes.getData(), bytes.getSize());
    }

    void writeInput (const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate,
                     int bits = 32) const
    {
        writeAudioFile (audio, sampleRate, bits, file (name));
    }

    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    juce::MemoryBlock readBytes (const juce::String& name) const
    {
        juce::MemoryBlock data;
        file (name).loadFileAsData (data);
        return data;
    }

    juce::File folder;
    const juce::File originalDirectory = juce::File::getCurrentWorkingDirectory();
};

juce::String describe (const RunResult& result)
{
    return "exit code " + juce::String (result.exitCode) +
           (result.exitCode == timedOut ? " (stopped after " + juce::String (timeLimitSeconds) + " s)" : "") +
           ", output:\n" + result.output;
}

/** A refusal: the program's own failure code, a message holding every part,
    and the folder as it was before the run.
*/
void expectRefused (const RunResult& result, const std::vector<const char*>& messageParts,
                    const juce::StringArray& filesAfter, const juce::StringArray& filesBefore)
{
    EXPECT_EQ (result.exitCode, 1) << describe (result);

    for (const auto* part : messageParts)
        EXPECT_TRUE (result.output.contains (part)) << "missing \"" << part << "\" in " << describe (result);

    EXPECT_EQ (filesAfter, filesBefore) << "files left: " << filesAfter.joinIntoString (", ");
}

/** True when the buffer holds the input followed by exact silence. */
bool isInputThenSilence (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input)
{
    const int inputLength = input.getNumSamples();

    if (output.getNumChannels() != input.getNumChannels() || output.getNumSamples() < inputLength)
        return false;

    juce::AudioBuffer<float> head (output.getNumChannels(), inputLength);

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        head.copyFrom (channel, 0, output, channel, 0, inputLength);

    const int tailLength = output.getNumSamples() - inputLength;
    return bitIdentical (head, input) && output.getMagnitude (inputLength, tailLength) == 0.0f;
}

//==============================================================================
// MIX 0 leaves only the dry path, which is exact: a 32-bit float render of a
// file must give back the file, sample for sample, then silence.
struct NullCase
{
    int numChannels;
    int blockSize;
};

class RenderNullTest : public RenderCommandTest, public ::testing::WithParamInterface<NullCase>
{
};

TEST_P (RenderNullTest, MixZeroGivesBackTheInputBitExact)
{
    const auto [numChannels, blockSize] = GetParam();
    const auto input = makeNoise (numChannels, 13230, noiseSeed);
    writeInput ("in.wav", input, 44100.0);

    const auto result =
        run ({"in.wav", "out.wav", "--set", "MIX=0", "--tail", "0.2", "--block", juce::String (blockSize)});
    ASSERT_EQ (result.exitCode, 0) << describe (result);

    const auto rendered = readAudioFile (file ("out.wav"));
    EXPECT_EQ (rendered.sampleRate, 44100.0);
    EXPECT_EQ (rendered.audio.getNumSamples(), 13230 + 8820);
    EXPECT_TRUE (isInputThenSilence (rendered.audio, input)) << "noise seed " << noiseSeed;
}

INSTANTIATE_TEST_SUITE_P (ChannelsAndBlocks, RenderNullTest,
                          ::testing::Values (NullCase{1, 512}, NullCase{2, 512}, NullCase{2, 37}));

//==============================================================================
// Every refused command line: non-zero exit, a message naming the problem, and
// nothing written beside the inputs.
struct BadArgumentsCase
{
    const char* name;
    std::vector<const char*> arguments;
    std::vector<const char*> messageParts;
};

class RenderBadArgumentsTest : public RenderCommandTest,
                               public ::testing::WithParamInterface<BadArgumentsCase>
{
protected:
    void SetUp() override
    {
        RenderCommandTest::SetUp();
        writeInput ("in.wav", makeNoise (2, 4800, noiseSeed), 48000.0);
        writeInput ("three.wav", makeNoise (3, 4800, noiseSeed), 48000.0);
        writeInput ("empty.wav", juce::AudioBuffer<float> (2, 0), 48000.0);
        file ("noise.state").replaceWithText ("VC2! but not a saved state");
        file ("text.wav").replaceWithText ("plain text, not audio");

        juce::MemoryBlock foreign;
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Settings"), foreign);
        file ("foreign.state").replaceWithData (foreign.getData(), foreign.getSize());
    }
};

TEST_P (RenderBadArgumentsTest, FailsWithAClearMessageAndNoOutput)
{
    const auto& testCase = GetParam();
    const auto filesBefore = filesInFolder();

    juce::StringArray arguments;

    for (const auto* argument : testCase.arguments)
        arguments.add (argument);

    const auto result = run (arguments);
    expectRefused (result, testCase.messageParts, filesInFolder(), filesBefore);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, RenderBadArgumentsTest,
    ::testing::Values (
        BadArgumentsCase{"UnknownId",
                         {"in.wav", "out.wav", "--set", "LOUDNESS=1"},
                         {"LOUDNESS", "Valid IDs", "SIZE", "SHIMMER_PITCH_RND"}},
        BadArgumentsCase{"OutOfRange",
                         {"in.wav", "out.wav", "--set", "MIX=1.5"},
                         {"out of range", "0 % to 100 %", "fraction: 0 to 1"}},
        BadArgumentsCase{"BelowRange", {"in.wav", "out.wav", "--set", "HIGHCUT=500"}, {"800 Hz to 18.0 kHz"}},
        BadArgumentsCase{"NotANumber",
                         {"in.wav", "out.wav", "--set", "SIZE=big"},
                         {"not a value SIZE can read", "0.10x to 20.0x"}},
        BadArgumentsCase{
            "SwitchHalfOn", {"in.wav", "out.wav", "--set", "FREEZE=0.5"}, {"switch", "on or off", "1 or 0"}},
        BadArgumentsCase{"SetWithoutValue", {"in.wav", "out.wav", "--set", "MIX"}, {"ID=VALUE"}},
        BadArgumentsCase{"PresetNumber", {"in.wav", "out.wav", "--preset", "9"}, {"1 to 8"}},
        BadArgumentsCase{"PresetName",
                         {"in.wav", "out.wav", "--preset", "Dry Closet"},
                         {"Dry Closet", "03. Angelic Cathedral"}},
        BadArgumentsCase{"StateNotABlob",
                         {"in.wav", "out.wav", "--state", "noise.state"},
                         {"not a Talvenorisco state file"}},
        BadArgumentsCase{"StateForeignRoot",
                         {"in.wav", "out.wav", "--state", "foreign.state"},
                         {"not a Talvenorisco state file"}},
        BadArgumentsCase{"StateMissing", {"in.wav", "out.wav", "--state", "none.state"}, {"none.state"}},
        BadArgumentsCase{"ThreeChannels", {"three.wav", "out.wav"}, {"3 channels", "mono and stereo"}},
        BadArgumentsCase{"MissingInput", {"missing.wav", "out.wav"}, {"not found", "missing.wav"}},
        BadArgumentsCase{"UnknownOutputFormat", {"in.wav", "out.mp3"}, {".wav", ".flac", ".ogg", ".caf"}},
        BadArgumentsCase{"OggWithBits", {"in.wav", "out.ogg", "--bits", "16"}, {"Ogg Vorbis", "--bits"}},
        BadArgumentsCase{"FloatFlac", {"in.wav", "out.flac", "--bits", "32"}, {"FLAC", "16, 24"}},
        BadArgumentsCase{"NotAudio", {"text.wav", "out.wav"}, {"Cannot read", "text.wav"}},
        BadArgumentsCase{"EmptyInputNoTail", {"empty.wav", "out.wav", "--tail", "0"}, {"Nothing to render"}},
        BadArgumentsCase{"NoOutput", {"in.wav"}, {"INPUT and OUTPUT"}},
        BadArgumentsCase{"TailTooLong", {"in.wav", "out.wav", "--tail", "31"}, {"--tail", "0 to 30"}},
        BadArgumentsCase{"BadBits", {"in.wav", "out.wav", "--bits", "20"}, {"16, 24 or 32"}},
        BadArgumentsCase{"FloatAiff", {"in.wav", "out.aiff", "--bits", "32"}, {"AIFF"}},
        BadArgumentsCase{
            "UnknownOption", {"in.wav", "out.wav", "--wetness", "3"}, {"Unknown option --wetness"}},
        BadArgumentsCase{"RateWithFile", {"in.wav", "out.wav", "--rate", "44100"}, {"--rate"}}),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (RenderCommandTest, FailedRunLeavesAnExistingOutputUntouched)
{
    writeInput ("in.wav", makeNoise (2, 4800, noiseSeed), 48000.0);
    file ("out.wav").replaceWithText ("an earlier render");

    const auto result = run ({"in.wav", "out.wav", "--set", "MIX=7"});

    EXPECT_EQ (result.exitCode, 1) << describe (result);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier render");
    EXPECT_EQ (filesInFolder(), juce::StringArray ({"in.wav", "out.wav"}));
}

//==============================================================================
// Command lines that once lost a file or hung: each ends in its exit code with
// its message, and the folder holds exactly the files it should; the inputs
// and the folders stay as they were.
struct CommandLineCase
{
    const char* name;
    std::vector<const char*> arguments;
    int exitCode;
    std::vector<const char*> messageParts;
    std::vector<const char*> filesAdded;
    std::vector<const char*> absentParts = {};
};

class RenderCommandLineTest : public RenderCommandTest, public ::testing::WithParamInterface<CommandLineCase>
{
protected:
    void SetUp() override
    {
        RenderCommandTest::SetUp();
        writeInput ("in.wav", makeNoise (2, 4800, noiseSeed), 48000.0);
        ASSERT_TRUE (file ("in.wav").createSymbolicLink (file ("link.wav"), true));
        ASSERT_TRUE (file ("folder.wav").createDirectory());
        ASSERT_TRUE (file ("folder.state").createDirectory());
        ASSERT_EQ (::mkfifo (file ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_EQ (::mkfifo (file ("pipe.state").getFullPathName().toRawUTF8(), 0600), 0);
    }
};

/** An output name of 250 characters: the longest names the file system takes. */
const juce::String longName = juce::String::repeatedString ("n", 246) + ".wav";

TEST_P (RenderCommandLineTest, KeepsEveryFileAndSaysWhy)
{
    const auto& testCase = GetParam();
    const auto inputBefore = readBytes ("in.wav");
    auto filesExpected = filesInFolder();

    for (const auto* added : testCase.filesAdded)
        filesExpected.add (juce::String (added).replace ("LONG", longName));

    filesExpected.sort (false);
    juce::StringArray arguments;

    for (const auto* argument : testCase.arguments)
        arguments.add (juce::String (argument).replace ("LONG", longName));

    const auto result = run (arguments);
    EXPECT_EQ (result.exitCode, testCase.exitCode) << describe (result);

    for (const auto* part : testCase.messageParts)
        EXPECT_TRUE (result.output.contains (part)) << "missing \"" << part << "\" in " << describe (result);

    for (const auto* part : testCase.absentParts)
        EXPECT_FALSE (result.output.contains (part))
            << "unexpected \"" << part << "\" in " << describe (result);

    EXPECT_EQ (filesInFolder(), filesExpected);
    EXPECT_EQ (readBytes ("in.wav"), inputBefore);
    EXPECT_TRUE (file ("folder.wav").isDirectory());
    EXPECT_TRUE (file ("folder.state").isDirectory());
}

INSTANTIATE_TEST_SUITE_P (
    Cases, RenderCommandLineTest,
    ::testing::Values (
        // Values that begin with '-' are values, refused as such.
        CommandLineCase{"TailMinusOne", {"in.wav", "out.wav", "--tail", "-1"}, 1, {"--tail", "'-1'"}, {}},
        CommandLineCase{
            "PresetMinusOne", {"in.wav", "out.wav", "--preset", "-1"}, 1, {"Unknown preset '-1'"}, {}},
        CommandLineCase{
            "PresetNamedDashH", {"in.wav", "out.wav", "--preset", "-h"}, 1, {"Unknown preset '-h'"}, {}},
        CommandLineCase{"NegativeRate",
                        {"--impulse", "0.1", "--rate", "-16000", "out.wav"},
                        1,
                        {"--rate", "'-16000'"},
                        {}},
        CommandLineCase{"OutputBeginningWithADash",
                        {"--tail", "0.1", "in.wav", "--", "-take1.wav"},
                        0,
                        {"Wrote", "-take1.wav"},
                        {"-take1.wav"}},
        CommandLineCase{
            "DashNameWithoutSeparator", {"in.wav", "-take1.wav"}, 1, {"Unknown option -take1.wav", "--"}, {}},
        // Outputs that are an input, each other or a folder.
        CommandLineCase{"OutputIsTheInput", {"in.wav", "./in.wav"}, 1, {"OUTPUT", "is the INPUT"}, {}},
        CommandLineCase{"OutputIsTheInputThroughALink", {"in.wav", "link.wav"}, 1, {"is the INPUT"}, {}},
        CommandLineCase{"SavedStateIsTheInput",
                        {"in.wav", "out.wav", "--save-state", "link.wav"},
                        1,
                        {"--save-state", "is the INPUT"},
                        {}},
        CommandLineCase{"SavedStateIsTheOutput",
                        {"in.wav", "out.wav", "--save-state", "out.wav"},
                        1,
                        {"name the same file"},
                        {}},
        CommandLineCase{"OutputIsAFolder", {"in.wav", "folder.wav"}, 1, {"folder.wav", "is a folder"}, {}},
        CommandLineCase{"SavedStateIsAFolder",
                        {"in.wav", "out.wav", "--save-state", "folder.state"},
                        1,
                        {"folder.state", "is a folder"},
                        {}},
        // All or nothing: a state that cannot be written leaves no OUTPUT.
        CommandLineCase{"SavedStateCannotBeWritten",
                        {"in.wav", "out.wav", "--save-state", "/proc/self/settings.state"},
                        1,
                        {"/proc/self"},
                        {}},
        CommandLineCase{"LongestOutputName", {"in.wav", "LONG", "--tail", "0.1"}, 0, {"Wrote"}, {"LONG"}},
        // Only regular files are read: a FIFO would wait for a writer forever.
        CommandLineCase{"FifoAsInput", {"pipe.wav", "out.wav"}, 1, {"pipe.wav", "not a regular file"}, {}},
        CommandLineCase{
            "FifoAsState", {"in.wav", "out.wav", "--state", "pipe.state"}, 1, {"not a regular file"}, {}},
        CommandLineCase{
            "DeviceAsState", {"in.wav", "out.wav", "--state", "/dev/zero"}, 1, {"not a regular file"}, {}},
        CommandLineCase{"FolderAsInput", {"folder.wav", "out.wav"}, 1, {"folder.wav", "is a folder"}, {}},
        // What a successful run says.
        CommandLineCase{"Version", {"--version"}, 0, {"talvenorisco-render 1.0.0"}, {}},
        CommandLineCase{"SuccessNamesTheWrittenFiles",
                        {"in.wav", "out.flac", "--tail", "0.1", "--save-state", "s.state"},
                        0,
                        {"Wrote", "out.flac", "s.state"},
                        {"out.flac", "s.state"}},
        CommandLineCase{"QuietSuccessSaysNothing",
                        {"--quiet", "in.wav", "out.wav", "--tail", "0.1"},
                        0,
                        {},
                        {"out.wav"},
                        {"Wrote"}}),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The temporary output exists from before the render starts; a signal that
// ends the program while it renders must take it along.
TEST_F (RenderCommandTest, ASignalDuringTheRenderLeavesNoFile)
{
    // A caller that ignores SIGINT (as a background job does) hands that on,
    // and the program rightly keeps it ignored; this test's children get the
    // default action, whatever the test was started from.
    const auto previousInterruptAction = std::signal (SIGINT, SIG_DFL);

    for (const auto* signalName : {"INT", "TERM", "HUP"})
    {
        const auto result =
            runInterrupted ({"--impulse", "60", "--rate", "384000", "--tail", "30", "long.wav"}, signalName);
        EXPECT_GT (result.exitCode, 128) << signalName << ": " << describe (result);
        EXPECT_EQ (filesInFolder(), juce::StringArray()) << signalName;

        for (const auto& name : filesInFolder())
            file (name).deleteFile();
    }

    std::signal (SIGINT, previousInterruptAction);
}

//==============================================================================
// The plugin's own malformed-state table as --state files: each is refused
// promptly, with the restore's reason, and nothing is written.
class RenderMalformedStateTest : public RenderCommandTest,
                                 public ::testing::WithParamInterface<malformed_state::Case>
{
};

TEST_P (RenderMalformedStateTest, IsRefusedPromptlyWithTheReason)
{
    const auto& [name, blob, reasonPart] = GetParam();
    writeInput ("in.wav", makeNoise (2, 4800, noiseSeed), 48000.0);
    writeBytes ("bad.state", blob);
    const auto filesBefore = filesInFolder();

    const auto result = run ({"in.wav", "out.wav", "--state", "bad.state"});
    expectRefused (result, {"not a Talvenorisco state file", reasonPart}, filesInFolder(), filesBefore);
}

INSTANTIATE_TEST_SUITE_P (Cases, RenderMalformedStateTest, ::testing::ValuesIn (malformed_state::cases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (RenderCommandTest, StateFileLargerThanAnySavedStateIsRefusedUnread)
{
    writeInput ("in.wav", makeNoise (2, 4800, noiseSeed), 48000.0);
    ASSERT_TRUE (file ("huge.state").create());
    ASSERT_EQ (::truncate (file ("huge.state").getFullPathName().toRawUTF8(), 3 << 20), 0);
    const auto filesBefore = filesInFolder();

    const auto result = run ({"in.wav", "out.wav", "--state", "huge.state"});
    expectRefused (result, {"not a Talvenorisco state file", "larger than 1 MB"}, filesInFolder(),
                   filesBefore);
}

//==============================================================================
// Input files as a damaged download or a hostile sender makes them: each ends
// promptly, under the run's memory and time limits, either refused with a
// message naming the fault and nothing written, or read and rendered with the
// sound it holds (MIX 0 passes it through), never silence in its place.
class RenderHostileInputTest : public RenderCommandTest,
                               public ::testing::WithParamInterface<crafted_audio::HostileInput>
{
};

TEST_P (RenderHostileInputTest, IsRefusedWithAReasonOrRenderedWithItsSound)
{
    const auto& testCase = GetParam();
    writeBytes (testCase.fileName, testCase.bytes);
    const auto filesBefore = filesInFolder();

    const auto result = run ({testCase.fileName, "out.wav", "--set", "MIX=0", "--tail", "0", "--no-fade"});

    if (testCase.framesRead == 0)
    {
        expectRefused (result, testCase.messageParts, filesInFolder(), filesBefore);
        return;
    }

    ASSERT_EQ (result.exitCode, 0) << describe (result);
    const auto rendered = readAudioFile (file ("out.wav"));
    EXPECT_EQ (rendered.audio.getNumSamples(), testCase.framesRead);
    EXPECT_GT (rendered.audio.getMagnitude (0, rendered.audio.getNumSamples()), 0.0f)
        << "rendered as silence";
    EXPECT_TRUE (testing_helpers::allFinite (rendered.audio));
}

INSTANTIATE_TEST_SUITE_P (Cases, RenderHostileInputTest, ::testing::ValuesIn (crafted_audio::hostileInputs()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The ends of the supported range render, in both containers.
struct RangeEdgeCase
{
    const char* fileName;
    double sampleRate;
    int numChannels;
};

class RenderRangeEdgeTest : public RenderCommandTest, public ::testing::WithParamInterface<RangeEdgeCase>
{
};

TEST_P (RenderRangeEdgeTest, RendersAtTheFilesRate)
{
    const auto [fileName, sampleRate, numChannels] = GetParam();
    const auto input = makeNoise (numChannels, (int)(sampleRate / 10), noiseSeed);
    writeInput (fileName, input, sampleRate, 16);

    const auto result = run ({fileName, "out.wav", "--tail", "0.1"});
    ASSERT_EQ (result.exitCode, 0) << describe (result);

    const auto rendered = readAudioFile (file ("out.wav"));
    EXPECT_EQ (rendered.sampleRate, sampleRate);
    EXPECT_EQ (rendered.audio.getNumChannels(), numChannels);
    EXPECT_EQ (rendered.audio.getNumSamples(), 2 * input.getNumSamples());
    EXPECT_TRUE (testing_helpers::allFinite (rendered.audio));
}

INSTANTIATE_TEST_SUITE_P (Rates, RenderRangeEdgeTest,
                          ::testing::Values (RangeEdgeCase{"low.wav", 8000.0, 1},
                                             RangeEdgeCase{"high.aiff", 384000.0, 2}));

//==============================================================================
// A failure after the render started (no memory for the render, no room for
// the output) ends in a message and the failure code, with nothing left behind.
// The longest input and tail at the top rate need about 460 MB (the input and
// the render, 90 s of stereo float at 384 kHz), the program alone well under
// 300 MB of address space.
TEST_F (RenderCommandTest, RunningOutOfMemoryEndsInAMessage)
{
    const auto result =
        run ({"--impulse", "60", "--rate", "384000", "--tail", "30", "ir.wav"}, "ulimit -v 400000");
    expectRefused (result, {"Out of memory"}, filesInFolder(), {});
}

TEST_F (RenderCommandTest, AWriteBeyondTheFileSizeLimitEndsInAMessage)
{
    const auto result = run ({"--impulse", "1", "--tail", "0", "ir.wav"}, "ulimit -f 0");
    expectRefused (result, {"Writing", "ir.wav", "failed"}, filesInFolder(), {});
}

//==============================================================================
class RenderImpulseTest : public RenderCommandTest, public ::testing::WithParamInterface<double>
{
};

TEST_P (RenderImpulseTest, IsAStereoUnitImpulseOfTheGivenLengthPlusTail)
{
    const double rate = GetParam();
    const auto result = run (
        {"--impulse", "0.25", "--rate", juce::String (rate), "--tail", "0.5", "--set", "MIX=0", "ir.wav"});
    ASSERT_EQ (result.exitCode, 0) << describe (result);

    const auto rendered = readAudioFile (file ("ir.wav"));
    const int impulseLength = (int)std::round (0.25 * rate);

    EXPECT_EQ (rendered.sampleRate, rate);
    EXPECT_EQ (rendered.audio.getNumSamples(), impulseLength + (int)std::round (0.5 * rate));
    EXPECT_TRUE (isInputThenSilence (rendered.audio, makeUnitImpulse (0.25, rate)));
}

INSTANTIATE_TEST_SUITE_P (Rates, RenderImpulseTest, ::testing::Values (44100.0, 96000.0));

//==============================================================================
// How a render ends: an automatic tail stops a quarter second after the sound
// has fallen below -90 dBFS; a render that ends while still sounding fades to
// zero over its last 20 ms and says so.
constexpr const char* decayingPreset = "1";
constexpr const char* selfSustainingPreset = "5";

/** The number of samples after the last one above the silence floor. */
int quietSamplesAtTheEnd (const juce::AudioBuffer<float>& audio)
{
    for (int i = audio.getNumSamples(); --i >= 0;)
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            if (std::abs (audio.getSample (channel, i)) > silenceFloor)
                return audio.getNumSamples() - 1 - i;

    return audio.getNumSamples();
}

TEST_F (RenderCommandTest, AutomaticTailEndsAQuarterSecondAfterTheSoundDiesAway)
{
    const auto result = run ({"--impulse", "0.1", "--preset", decayingPreset, "ir.wav"});
    ASSERT_EQ (result.exitCode, 0) << describe (result);

    const auto rendered = readAudioFile (file ("ir.wav"));
    const auto quarterSecond = (int)std::round (quietSecondsToEnd * rendered.sampleRate);
    EXPECT_LT (rendered.audio.getNumSamples(), (int)((0.1 + maxTailSeconds) * rendered.sampleRate));
    EXPECT_GT (rendered.audio.getNumSamples(), (int)(0.5 * rendered.sampleRate)); // a reverb, not a cut
    EXPECT_EQ (quietSamplesAtTheEnd (rendered.audio), quarterSecond);
    EXPECT_FALSE (result.output.contains ("faded")) << describe (result);
}

TEST_F (RenderCommandTest, ASelfSustainingRenderFadesToZeroAndSaysSo)
{
    const auto faded =
        run ({"--impulse", "0.1", "--preset", selfSustainingPreset, "--tail", "2", "faded.wav"});
    const auto cut =
        run ({"--impulse", "0.1", "--preset", selfSustainingPreset, "--tail", "2", "--no-fade", "cut.wav"});
    ASSERT_EQ (faded.exitCode, 0) << describe (faded);
    ASSERT_EQ (cut.exitCode, 0) << describe (cut);
    EXPECT_TRUE (faded.output.contains ("sustains itself") && faded.output.contains ("faded out"))
        << describe (faded);
    EXPECT_FALSE (cut.output.contains ("faded out")) << describe (cut);

    const auto withFade = readAudioFile (file ("faded.wav")).audio;
    const auto withoutFade = readAudioFile (file ("cut.wav")).audio;
    const int length = withFade.getNumSamples();
    const int fadeLength = (int)std::round (fadeOutSeconds * 48000.0);
    ASSERT_EQ (length, (int)std::round (2.1 * 48000.0));
    ASSERT_EQ (withoutFade.getNumSamples(), length);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_NEAR (withFade.getSample (channel, length - 1), 0.0f, 1.0e-4f) << "channel " << channel;
        EXPECT_GT (withoutFade.getMagnitude (channel, length - fadeLength, fadeLength), silenceFloor);
    }

    juce::AudioBuffer<float> head (2, length - fadeLength);
    juce::AudioBuffer<float> headWithoutFade (2, length - fadeLength);

    for (int channel = 0; channel < 2; ++channel)
    {
        head.copyFrom (channel, 0, withFade, channel, 0, length - fadeLength);
        headWithoutFade.copyFrom (channel, 0, withoutFade, channel, 0, length - fadeLength);
    }

    EXPECT_TRUE (bitIdentical (head, headWithoutFade)) << "the fade reaches before the last 20 ms";
}

TEST_F (RenderCommandTest, AnImpulseResponseOfASelfSustainingPresetSaysSo)
{
    const auto result = run ({"--impulse", "0.1", "--preset", selfSustainingPreset, "ir.wav"});
    ASSERT_EQ (result.exitCode, 0) << describe (result);
    EXPECT_TRUE (result.output.contains ("sustains itself")) << describe (result);

    const auto rendered = readAudioFile (file ("ir.wav"));
    EXPECT_EQ (rendered.audio.getNumSamples(), (int)std::round ((0.1 + maxTailSeconds) * 48000.0));
}

TEST_F (RenderCommandTest, APresetThatStartsFrozenWarnsThatTheInputCannotReachTheTank)
{
    const auto frozen = run ({"--impulse", "0.1", "--preset", "8", "--tail", "0.5", "ir.wav"});
    ASSERT_EQ (frozen.exitCode, 0) << describe (frozen);
    EXPECT_TRUE (frozen.output.contains ("cannot reach")) << describe (frozen);

    const auto thawed =
        run ({"--impulse", "0.1", "--preset", "8", "--set", "FREEZE=0", "--tail", "0.5", "ir.wav"});
    ASSERT_EQ (thawed.exitCode, 0) << describe (thawed);
    EXPECT_FALSE (thawed.output.contains ("cannot reach")) << describe (thawed);
}

//==============================================================================
TEST_F (RenderCommandTest, SavedStateRestoresTheFinalSettingsAndRoundTrips)
{
    const auto first = run ({"--impulse", "0.1", "--tail", "0", "out.wav", "--preset", "5", "--set",
                             "SIZE=3.3", "--set", "FREEZE=1", "--save-state", "a.state"});
    ASSERT_EQ (first.exitCode, 0) << describe (first);

    TalvenoriscoAudioProcessor restored;
    const auto blob = readBytes ("a.state");
    restored.setStateInformation (blob.getData(), (int)blob.getSize());

    EXPECT_FLOAT_EQ (testing_helpers::getPlain (restored, ParamIds::size), 3.3f);
    EXPECT_FLOAT_EQ (testing_helpers::getPlain (restored, ParamIds::freeze), 1.0f);
    EXPECT_FLOAT_EQ (testing_helpers::getPlain (restored, ParamIds::feedback), 1.15f); // from preset 5
    EXPECT_FLOAT_EQ (testing_helpers::getPlain (restored, ParamIds::outGain), -2.5f);

    // --state on top of another preset: the state wins, and saves back byte for byte.
    const auto second = run ({"--impulse", "0.1", "--tail", "0", "out.wav", "--preset", "1", "--state",
                              "a.state", "--save-state", "b.state"});
    ASSERT_EQ (second.exitCode, 0) << describe (second);
    EXPECT_EQ (readBytes ("b.state"), blob);
}

TEST_F (RenderCommandTest, SetTakesTheEditorsTextWithIdsInAnyCase)
{
    const auto result =
        run ({"--impulse", "0.1", "--tail", "0", "out.wav", "--set", "mix=55 %", "--set", "HighCut=12k",
              "--set", "predelay=0.1 s", "--set", "freeze=on", "--save-state", "t.state"});
    ASSERT_EQ (result.exitCode, 0) << describe (result);

    TalvenoriscoAudioProcessor restored;
    const auto blob = readBytes ("t.state");
    restored.setStateInformation (blob.getData(), (int)blob.getSize());

    EXPECT_FLOAT_EQ (testing_helpers::getPlain (restored, ParamIds::mix), 0.55f);
    EXPECT_FLOAT_EQ (testing_helpers::getPlain (restored, ParamIds::highCut), 12000.0f);
    EXPECT_FLOAT_EQ (testing_helpers::getPlain (restored, ParamIds::predelay), 100.0f);
    EXPECT_FLOAT_EQ (testing_helpers::getPlain (restored, ParamIds::freeze), 1.0f);
}

TEST_F (RenderCommandTest, PresetByNumberOrNameGivesTheSameSettingsAndSetComesLast)
{
    const std::vector<juce::StringArray> spellings{
        {"--preset", "3"}, {"--preset", "03. Angelic Cathedral"}, {"--preset", "angelic cathedral"}};
    std::vector<juce::MemoryBlock> states;

    for (const auto& spelling : spellings)
    {
        auto arguments = spelling;
        arguments.addArray (
            {"--impulse", "0.1", "--tail", "0", "out.wav", "--set", "MIX=0.3", "--save-state", "p.state"});
        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << describe (result);
        states.push_back (readBytes ("p.state"));
    }

    EXPECT_EQ (states[0], states[1]);
    EXPECT_EQ (states[0], states[2]);

    TalvenoriscoAudioProcessor restored;
    restored.setStateInformation (states[0].getData(), (int)states[0].getSize());
    EXPECT_FLOAT_EQ (testing_helpers::getPlain (restored, ParamIds::mix), 0.3f);
    EXPECT_FLOAT_EQ (testing_helpers::getPlain (restored, ParamIds::size), 6.5f); // from preset 3
}

TEST_F (RenderCommandTest, ListsNameEveryPresetAndParameter)
{
    const auto presets = run ({"--list-presets"});
    ASSERT_EQ (presets.exitCode, 0) << describe (presets);
    TalvenoriscoAudioProcessor processor;

    for (int index = 0; index < processor.getNumPrograms(); ++index)
        EXPECT_TRUE (presets.output.contains (processor.getProgramName (index))) << presets.output;

    const auto parameters = run ({"--list-params"});
    ASSERT_EQ (parameters.exitCode, 0) << describe (parameters);
    const auto lines = juce::StringArray::fromLines (parameters.output.trim());
    ASSERT_EQ (lines.size(), processor.getParameters().size()) << parameters.output;

    for (int index = 0; index < lines.size(); ++index)
    {
        const auto* parameter =
            dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        EXPECT_TRUE (lines[index].startsWith (parameter->paramID + " ")) << lines[index];
    }

    // Units, ranges and defaults as the editor shows them.
    EXPECT_TRUE (parameters.output.contains ("%       0 % to 100 % (default 50 %)")) << parameters.output;
    EXPECT_TRUE (parameters.output.contains ("Hz      800 Hz to 18.0 kHz (default 14.0 kHz)"))
        << parameters.output;
    EXPECT_TRUE (parameters.output.contains ("switch  Off or On (default Off)")) << parameters.output;
}

TEST_F (RenderCommandTest, DemoRenderIsStereoFiniteAndAudible)
{
    const auto result = run ({"--demo", "2", "--preset", "03. Angelic Cathedral", "--tail", "1", "demo.wav"});
    ASSERT_EQ (result.exitCode, 0) << describe (result);

    const auto rendered = readAudioFile (file ("demo.wav"));
    EXPECT_EQ (rendered.audio.getNumChannels(), 2);
    EXPECT_EQ (rendered.audio.getNumSamples(), 3 * 48000);
    EXPECT_TRUE (testing_helpers::allFinite (rendered.audio));
    // The last second is the tail after the demo: the reverb alone.
    EXPECT_GT (rendered.audio.getRMSLevel (0, 2 * 48000, 48000), 0.01f);
}

//==============================================================================
// Output formats, chosen by OUTPUT's extension: 32 bits is float where the
// format holds floats; integer files stay within one step of the float render,
// and the lossy Ogg Vorbis keeps the level of white noise within 20 % (it
// drops the highest partials).
struct FormatCase
{
    const char* fileName;
    const char* bits;   // nullptr: the default
    int expectedFormat; // libsndfile's container | encoding
    int stepBits;       // the sample grid to compare on; 0: a lossy encoding
};

class RenderFormatTest : public RenderCommandTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P (RenderFormatTest, WritesTheRequestedFormat)
{
    const auto& format = GetParam();
    const auto input = makeNoise (2, 4800, noiseSeed);
    writeInput ("in.wav", input, 48000.0);

    // --no-fade: the render ends on the last noise sample, which must stay as it is.
    juce::StringArray arguments{"in.wav", format.fileName, "--set", "MIX=0", "--tail", "0", "--no-fade"};

    if (format.bits != nullptr)
        arguments.addArray ({"--bits", format.bits});

    const auto result = run (arguments);
    ASSERT_EQ (result.exitCode, 0) << describe (result);

    SndfileHandle written (file (format.fileName).getFullPathName().toRawUTF8());
    EXPECT_EQ (written.format(), format.expectedFormat) << std::hex << written.format();

    // A PEAK chunk holds the time of writing: the same render would give other bytes a second later.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file (format.fileName).loadFileAsData (bytes));
    const std::string_view content (static_cast<const char*> (bytes.getData()), bytes.getSize());
    EXPECT_EQ (content.find ("PEAK"), std::string_view::npos) << format.fileName;
    EXPECT_EQ (content.find ("peak"), std::string_view::npos) << format.fileName;

    const auto rendered = readAudioFile (file (format.fileName));
    ASSERT_EQ (rendered.audio.getNumSamples(), input.getNumSamples());

    if (format.stepBits == 0)
    {
        EXPECT_NEAR (rendered.audio.getRMSLevel (0, 0, input.getNumSamples()),
                     input.getRMSLevel (0, 0, input.getNumSamples()), 0.2f * input.getRMSLevel (0, 0, 4800));
        return;
    }

    const float step = 2.0f / (float)(1 << format.stepBits);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (rendered.audio.getSample (channel, i), input.getSample (channel, i), step)
                << "channel " << channel << " sample " << i << ", noise seed " << noiseSeed;
}

INSTANTIATE_TEST_SUITE_P (
    Formats, RenderFormatTest,
    ::testing::Values (FormatCase{"out.wav", nullptr, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 24},
                       FormatCase{"out16.wav", "16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16},
                       FormatCase{"out24.wav", "24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24},
                       FormatCase{"out.aiff", nullptr, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 24},
                       FormatCase{"out16.aif", "16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 16},
                       FormatCase{"out.flac", nullptr, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24},
                       FormatCase{"out16.flac", "16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16},
                       FormatCase{"out.ogg", nullptr, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0},
                       FormatCase{"out.w64", nullptr, SF_FORMAT_W64 | SF_FORMAT_FLOAT, 24},
                       FormatCase{"out.caf", nullptr, SF_FORMAT_CAF | SF_FORMAT_FLOAT, 24},
                       FormatCase{"out24.caf", "24", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 24}));

//==============================================================================
// With the parameters holding still, how the render is cut into blocks must not
// change a single sample.
class RenderBlockSizeTest : public ::testing::TestWithParam<int>
{
};

TEST_P (RenderBlockSizeTest, MatchesTheRenderInBlocksOf512)
{
    const InputSignal input{makeNoise (2, 9600, noiseSeed), 48000.0};
    const auto render = [&input] (int blockSize)
    {
        TalvenoriscoAudioProcessor processor;
        processor.setCurrentProgram (0);
        return renderSignal (processor, input, 0.3, blockSize, {});
    };

    EXPECT_TRUE (bitIdentical (render (GetParam()), render (512)))
        << "block size " << GetParam() << ", noise seed " << noiseSeed;
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, RenderBlockSizeTest, ::testing::Values (1, 37, 4096));
} // namespace
