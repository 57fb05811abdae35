// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"
#include "processor/FactoryPresets.h"

using testing_helpers::getPlain;

namespace
{
// Checks that loading a factory program leaves the processor with the values of the preset table,
// whatever was loaded before, and that listeners hear of the change in a fixed order. Most tests
// load a program and then compare parameters through expectPresetApplied or getPlain. One of them
// instead uses values written out here, so a wrong entry in the table is caught as well. The last
// suite goes through rendered audio: it feeds noise before or after the tank freezes, then
// measures what is still heard over silence.
float snapped (TalvenoriscoAudioProcessor& processor, const char* id, float value)
{
    // Brings a table value onto the parameter's own range and step, because the processor can hold
    // no value between the steps and an unsnapped expectation could fail by a fraction of one.
    return processor.apvts.getParameter (id)->getNormalisableRange().snapToLegalValue (value);
}

// Compares two values per slot, then the four parameters that lie outside the slot arrays. With 12
// slots that makes 12 + 12 + 4 = 28. The checks are EXPECTs, so one wrong parameter does not hide
// the next, and the streamed ID tells which slot parameter failed.
void expectPresetApplied (TalvenoriscoAudioProcessor& processor, const FactoryPreset& preset)
{
    for (size_t slot = 0; slot < (size_t)numSlots; ++slot)
    {
        EXPECT_FLOAT_EQ (getPlain (processor, slotParamIds[slot]),
                         snapped (processor, slotParamIds[slot], preset.values[slot]))
            << slotParamIds[slot];
        EXPECT_FLOAT_EQ (getPlain (processor, slotAmountIds[slot]),
                         snapped (processor, slotAmountIds[slot], preset.amounts[slot]))
            << slotAmountIds[slot];
    }

    EXPECT_EQ (getPlain (processor, "SHIMMER_PITCH_LOCK"), preset.pitchLock ? 1.0f : 0.0f);
    EXPECT_EQ (getPlain (processor, "REVERSE"), preset.reverse ? 1.0f : 0.0f);
    EXPECT_EQ (getPlain (processor, "FREEZE"), preset.freeze ? 1.0f : 0.0f);
    // The gain is compared without snapping, so the table entry must itself be a value the
    // parameter can hold.
    EXPECT_FLOAT_EQ (getPlain (processor, "OUTGAIN"), preset.outputGainDb);
}
} // namespace

class FactoryPresetsTest : public ::testing::TestWithParam<int>
{
};

// Loads the program after each program in turn, itself included. A parameter that a preset load
// left out would keep the value of the earlier preset and show up here.
TEST_P (FactoryPresetsTest, SetsAll28ParametersAfterAnyOtherPreset)
{
    const int program = GetParam();
    const auto& preset = factoryPresets[(size_t)program];

    for (int previous = 0; previous < numFactoryPresets; ++previous)
    {
        // A new processor for each pass keeps the history to exactly one earlier program.
        TalvenoriscoAudioProcessor processor;
        processor.setCurrentProgram (previous);
        processor.setCurrentProgram (program);
        EXPECT_EQ (processor.getCurrentProgram(), program);
        EXPECT_EQ (processor.getProgramName (program), preset.name);
        expectPresetApplied (processor, preset);
    }
}

// The range is half-open: it yields 0 up to numFactoryPresets - 1, so a preset added to the table
// is tested without a change here.
INSTANTIATE_TEST_SUITE_P (AllPrograms, FactoryPresetsTest, ::testing::Range (0, numFactoryPresets));

TEST (FactoryPresets, NamesAndSwitches)
{
    // Listed in program order. The loop below runs to numFactoryPresets, so an added preset needs
    // its name added here too.
    const char* names[] = {"01. Init Default",      "02. Lush Lexicon Hall",      "03. Angelic Cathedral",
                           "04. Sub-Abyss Drone",   "05. Scorched Tape Meltdown", "06. Korvel Bimodal Chaos",
                           "07. Ghost In The Void", "08. Infinite Suspension"};

    for (int i = 0; i < numFactoryPresets; ++i)
        EXPECT_STREQ (factoryPresets[(size_t)i].name, names[i]);

    TalvenoriscoAudioProcessor processor;
    // Program numbers count from 0, so 7 is the preset whose name begins with "08.".
    processor.setCurrentProgram (7);
    EXPECT_EQ (getPlain (processor, "FREEZE"), 1.0f);
    EXPECT_EQ (getPlain (processor, "SHIMMER_PITCH_LOCK"), 1.0f);
    EXPECT_EQ (getPlain (processor, "REVERSE"), 0.0f);
    // Loaded on the same processor, where REVERSE was just seen at 0, so the 1 can come only from
    // this program.
    processor.setCurrentProgram (6);
    EXPECT_EQ (getPlain (processor, "REVERSE"), 1.0f);

    // A preset must not randomize the mix: its amount in the mix slot stays at exactly zero.
    for (const auto& preset : factoryPresets)
        EXPECT_EQ (preset.amounts[(size_t)mixSlot], 0.0f) << preset.name;
}

TEST (FactoryPresets, SetTheDesignedValuesOfEachParameter)
{
    // Two programs' values, written out by parameter ID rather than read from
    // the table the processor applies.
    struct DesignedProgram
    {
        int program;
        std::vector<std::pair<const char*, float>> values;
    };

    // Each list names 28 IDs: 16 controls and 12 random amounts. Program 3 covers a locked pitch,
    // and program 5 an unlocked one with many negative amounts.
    const DesignedProgram designed[] = {
        {3,
         {{"PREDELAY", 15.0f},
          {"SIZE", 12.0f},
          {"DECAY", 0.94f},
          {"FEEDBACK", 0.95f},
          {"DIFFUSION", 0.6f},
          {"MIX", 0.6f},
          {"LOWCUT", 20.0f},
          {"HIGHCUT", 3200.0f},
          {"MOD", 3.2f},
          {"WARP", 0.45f},
          {"SHIMMER_MIX", 0.75f},
          {"SHIMMER_PITCH", -12.0f},
          {"SHIMMER_PITCH_LOCK", 1},
          {"REVERSE", 0},
          {"FREEZE", 0},
          {"OUTGAIN", 0.0f},
          {"PREDELAY_RND", 0.0f},
          {"SIZE_RND", 0.25f},
          {"DECAY_RND", 0.1f},
          {"FEEDBACK_RND", 0.2f},
          {"DIFFUSION_RND", 0.0f},
          {"MIX_RND", 0.0f},
          {"LOWCUT_RND", 0.0f},
          {"HIGHCUT_RND", 0.35f},
          {"MOD_RND", 0.25f},
          {"WARP_RND", 0.4f},
          {"SHIMMER_MIX_RND", 0.2f},
          {"SHIMMER_PITCH_RND", 0.0f}}},
        {5,
         {{"PREDELAY", 35.0f},
          {"SIZE", 4.2f},
          {"DECAY", 0.82f},
          {"FEEDBACK", 0.86f},
          {"DIFFUSION", 0.78f},
          {"MIX", 0.5f},
          {"LOWCUT", 95.0f},
          {"HIGHCUT", 9500.0f},
          {"MOD", 2.8f},
          {"WARP", 0.35f},
          {"SHIMMER_MIX", 0.45f},
          {"SHIMMER_PITCH", 5.0f},
          {"SHIMMER_PITCH_LOCK", 0},
          {"REVERSE", 0},
          {"FREEZE", 0},
          {"OUTGAIN", 0.0f},
          {"PREDELAY_RND", -0.45f},
          {"SIZE_RND", -0.55f},
          {"DECAY_RND", 0.35f},
          {"FEEDBACK_RND", -0.3f},
          {"DIFFUSION_RND", 0.4f},
          {"MIX_RND", 0.0f},
          {"LOWCUT_RND", -0.5f},
          {"HIGHCUT_RND", -0.6f},
          {"MOD_RND", 0.3f},
          {"WARP_RND", -0.45f},
          {"SHIMMER_MIX_RND", 0.6f},
          {"SHIMMER_PITCH_RND", -0.7f}}},
    };

    for (const auto& [program, values] : designed)
    {
        TalvenoriscoAudioProcessor processor;
        processor.setCurrentProgram (program);
        // Ends the test if a list does not have one entry per parameter, so adding a parameter
        // means extending both lists.
        ASSERT_EQ (values.size(), (size_t)processor.getParameters().size());

        // The tolerance is absolute. Around 0.45 it forgives small float rounding, but
        // neighbouring floats near 9500 are about 0.001 apart, so HIGHCUT has to match exactly.
        for (const auto& [id, value] : values)
            EXPECT_NEAR (getPlain (processor, id), value, 1.0e-5f) << "program " << program << ", " << id;
    }
}

TEST (FactoryPresets, OutOfRangeProgramsChangeNothing)
{
    TalvenoriscoAudioProcessor processor;
    // Starts from a program other than 0, so that a fall back to the first program would be
    // noticed.
    processor.setCurrentProgram (4);

    // 8 is the first index past the last program, -1 lies below the first, and 100 is far outside.
    for (int index : {8, -1, 100})
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 4);
        expectPresetApplied (processor, factoryPresets[4]);
    }
}

TEST (FactoryPresets, NotifiesTheHostOfEveryParameterInOrder)
{
    // Keeps the indices in order of arrival and with repeats, so a parameter reported twice, left
    // out or out of turn changes the list.
    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            indices.push_back (index);
        }
        // Pure virtual in the listener interface, so it needs a body. Changes that are not about a
        // single parameter are ignored.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<int> indices;
    } recorder;

    TalvenoriscoAudioProcessor processor;
    // The recorder listens only around the program change. It is declared before the processor and
    // so outlives it.
    processor.addListener (&recorder);
    processor.setCurrentProgram (5);
    processor.removeListener (&recorder);

    // Slot parameters, pitch lock, reverse, freeze, output gain, then the amounts (host indices).
    const std::vector<int> expected{8,  0,  2,  9,  4,  1,  10, 11, 3,  12, 5,  6,  7,  15,
                                    13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
    // The indices are positions in the host's parameter list, not slot numbers: the first three,
    // 8, 0 and 2, are PREDELAY, SIZE and DECAY.
    EXPECT_EQ (recorder.indices, expected);
}

// "08. Infinite Suspension" loads frozen, and a frozen tank takes in no input: it
// holds only what rang in it before, never what is played while it is frozen.
enum class BeforeSuspension
{
    nothingPlayed,
    playedWithFreezeOff,
    playedThroughAnotherPreset
};

struct SuspensionCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    BeforeSuspension before;
    // Whether the last second of silence should still be audible.
    bool holdsSound;
};

class InfiniteSuspensionTest : public ::testing::TestWithParam<SuspensionCase>
{
};

// Plays one second of noise at a moment set by the case, then renders silence and measures its
// end. With no input left, a level there must come from the tank.
TEST_P (InfiniteSuspensionTest, HoldsOnlyWhatRangBeforeItFroze)
{
    constexpr int suspensionProgram = 7;
    testing_helpers::RenderFixture fixture;
    auto& processor = fixture.processor;
    // One second in samples, used below as a length and as an offset.
    const int second = (int)fixture.sampleRate;
    const auto noise = testing_helpers::makeNoise (2, second, 21u);
    const auto silence = testing_helpers::makeSilence (2, 3 * second);

    switch (GetParam().before)
    {
        case BeforeSuspension::nothingPlayed:
            // Loaded on silence, then played: the noise arrives at a tank that is already frozen.
            processor.setCurrentProgram (suspensionProgram);
            fixture.render (silence, 512);
            fixture.render (noise, 512);
            break;
        case BeforeSuspension::playedWithFreezeOff:
            processor.setCurrentProgram (suspensionProgram);
            // Loading the program turned freeze on, so it is lifted here to let the noise in under
            // the preset's other settings, then set again.
            testing_helpers::setPlain (processor, "FREEZE", 0.0f);
            fixture.render (noise, 512);
            testing_helpers::setPlain (processor, "FREEZE", 1.0f);
            break;
        case BeforeSuspension::playedThroughAnotherPreset:
            processor.setCurrentProgram (2);
            fixture.render (noise, 512);
            // Follows the noise directly, so the tank is still ringing when this program freezes
            // it.
            processor.setCurrentProgram (suspensionProgram);
            break;
    }

    // The last second of three silent ones: only what the tank holds is heard.
    const auto output = fixture.render (silence, 512);
    // Skips the first two seconds, in which an ordinary tail could still be dying away.
    const auto heldRms = testing_helpers::rms (output, 2 * second, second);

    // The two limits lie a factor of 10,000 apart, about -40 dB against -120 dB, so a faint leak
    // satisfies neither case.
    if (GetParam().holdsSound)
        EXPECT_GT (heldRms, 0.01);
    else
        EXPECT_LT (heldRms, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (
    FactoryPresets, InfiniteSuspensionTest,
    ::testing::Values (SuspensionCase{"NothingPlayed", BeforeSuspension::nothingPlayed, false},
                       SuspensionCase{"PlayedWithFreezeOff", BeforeSuspension::playedWithFreezeOff, true},
                       SuspensionCase{"PlayedThroughAnotherPreset",
                                      BeforeSuspension::playedThroughAnotherPreset, true}),
    [] (const ::testing::TestParamInfo<SuspensionCase>& caseInfo)
    { return std::string (caseInfo.param.name); });
