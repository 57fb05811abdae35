// The renderer as a user meets it: the built program run as a child process on
// generated files, plus its render step called directly for block-size checks.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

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
        const auto script = "ulimit -v " + juce::String (addressSpaceLimitKb) + "; " + extraLimits + "\n" +
                            "timeout " + timeLimitSeconds + " \"$0\" \"$@\"";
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
        BadArgumentsCase{"OutOfRange", {"in.wav", "out.wav", "--set", "MIX=1.5"}, {"out of range", "0 to 1"}},
        BadArgumentsCase{"BelowRange", {"in.wav", "out.wav", "--set", "HIGHCUT=500"}, {"800 to 18000"}},
        BadArgumentsCase{
            "NotANumber", {"in.wav", "out.wav", "--set", "SIZE=big"}, {"not a number", "0.1 to 20"}},
        BadArgumentsCase{"SwitchHalfOn", {"in.wav", "out.wav", "--set", "FREEZE=0.5"}, {"switch", "0", "1"}},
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
        BadArgumentsCase{"NotAudio", {"text.wav", "out.wav"}, {"not a WAV or AIFF"}},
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
    const auto filesBefore = filesInFolder();

    const auto result = run ({"in.wav", "out.wav", "--state", "/dev/zero"});
    expectRefused (result, {"not a Talvenorisco state file", "larger than 1 MB"}, filesInFolder(),
                   filesBefore);
}

//==============================================================================
// Input files whose headers a damaged download or a hostile sender got wrong:
// each is refused promptly, before anything is prepared, with a message naming
// the fault, and nothing is written.
class RenderDamagedInputTest : public RenderCommandTest,
                               public ::testing::WithParamInterface<crafted_audio::DamagedInput>
{
};

TEST_P (RenderDamagedInputTest, IsRefusedPromptlyWithAClearMessageAndNoOutput)
{
    const auto& testCase = GetParam();
    writeBytes (testCase.fileName, testCase.bytes);
    const auto filesBefore = filesInFolder();

    const auto result = run ({testCase.fileName, "out.wav", "--tail", "0"});
    expectRefused (result, testCase.messageParts, filesInFolder(), filesBefore);
}

INSTANTIATE_TEST_SUITE_P (Cases, RenderDamagedInputTest, ::testing::ValuesIn (crafted_audio::damagedInputs()),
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
// The longest input and tail at the top rate need about 800 MB, the program
// alone well under 100 MB.
TEST_F (RenderCommandTest, RunningOutOfMemoryEndsInAMessage)
{
    const auto result =
        run ({"--impulse", "60", "--rate", "384000", "--tail", "30", "ir.wav"}, "ulimit -v 600000");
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
// Sample formats: 32 is float, AIFF defaults to 24-bit; integer files stay
// within one step of the float render.
struct FormatCase
{
    const char* fileName;
    const char* bits; // nullptr: the default
    int expectedBits;
    bool expectedFloat;
};

class RenderFormatTest : public RenderCommandTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P (RenderFormatTest, WritesTheRequestedSampleFormat)
{
    const auto& format = GetParam();
    const auto input = makeNoise (2, 4800, noiseSeed);
    writeInput ("in.wav", input, 48000.0);

    juce::StringArray arguments{"in.wav", format.fileName, "--set", "MIX=0", "--tail", "0"};

    if (format.bits != nullptr)
        arguments.addArray ({"--bits", format.bits});

    const auto result = run (arguments);
    ASSERT_EQ (result.exitCode, 0) << describe (result);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file (format.fileName)));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ ((int)reader->bitsPerSample, format.expectedBits);
    EXPECT_EQ (reader->usesFloatingPointData, format.expectedFloat);

    const auto rendered = readAudioFile (file (format.fileName));
    const float step = 2.0f / (float)(1 << format.expectedBits);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (rendered.audio.getSample (channel, i), input.getSample (channel, i), step)
                << "channel " << channel << " sample " << i << ", noise seed " << noiseSeed;
}

INSTANTIATE_TEST_SUITE_P (Formats, RenderFormatTest,
                          ::testing::Values (FormatCase{"out.wav", nullptr, 32, true},
                                             FormatCase{"out16.wav", "16", 16, false},
                                             FormatCase{"out24.wav", "24", 24, false},
                                             FormatCase{"out.aiff", nullptr, 24, false},
                                             FormatCase{"out16.aif", "16", 16, false}));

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
