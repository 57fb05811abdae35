// SPDX-License-Identifier: GPL-3.0-or-later
// What a strict plugin validator checks, done against the processor itself:
// lifecycles, rates and block sizes, automation, state, bus layouts, tail and
// latency.

#include <gtest/gtest.h>

#include "HostileInput.h"
#include "OutputBound.h"
#include "helpers/ProcessorFixture.h"
#include "processor/FactoryPresets.h"

namespace
{
using testing_helpers::allFinite;
using testing_helpers::bitIdentical;
using testing_helpers::makeNoise;
using testing_helpers::RenderFixture;

const float outputBound = (float)output_bound::outputBound (hostile_input::inputPeak);

/** Processes a copy of the input in blocks whose sizes cycle through a list,
    as a host does when its buffer size changes between calls.
*/
juce::AudioBuffer<float> renderWithBlockSizes (juce::AudioProcessor& processor,
                                               const juce::AudioBuffer<float>& input,
                                               const std::vector<int>& blockSizes)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    size_t next = 0;

    for (int start = 0; start < output.getNumSamples();)
    {
        const int length = std::min (blockSizes[next++ % blockSizes.size()], output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                        length);
        processor.processBlock (block, midi);
        start += length;
    }

    return output;
}

/** A factory preset with its randomizers off, so nothing moves between blocks. */
void applyPresetHoldingStill (TalvenoriscoAudioProcessor& processor, int preset)
{
    processor.setCurrentProgram (preset);

    for (const auto* amountId : slotAmountIds)
        testing_helpers::setPlain (processor, amountId, 0.0f);
}

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return testing_helpers::peakOrInfinity (buffer, buffer.getNumSamples());
}

//==============================================================================
TEST (Validator, RepeatedCreatePrepareReleaseDestroyCyclesSoundTheSame)
{
    const auto input = makeNoise (2, 4096, 11);
    std::map<double, juce::AudioBuffer<float>> firstRenderAtRate;

    for (int cycle = 0; cycle < 6; ++cycle)
    {
        const double rate = cycle % 2 == 0 ? 44100.0 : 96000.0;
        SCOPED_TRACE ("cycle " + std::to_string (cycle));

        auto fixture = std::make_unique<RenderFixture> (rate, 2, 512);
        fixture->processor.setCurrentProgram (2);
        fixture->prepare();
        const auto first = fixture->render (input, 512);
        fixture->processor.releaseResources();

        fixture->prepare();
        const auto second = fixture->render (input, 512);
        fixture->processor.releaseResources();

        ASSERT_TRUE (allFinite (first));
        EXPECT_TRUE (bitIdentical (first, second)) << "a second prepare must restart the sound";

        const auto [known, inserted] = firstRenderAtRate.try_emplace (rate, first);
        EXPECT_TRUE (inserted || bitIdentical (known->second, first))
            << "a new instance must sound like the last";
    }
}

//==============================================================================
struct RateCase
{
    double sampleRate;
    int preset;
};

std::ostream& operator<< (std::ostream& out, const RateCase& c)
{
    return out << c.sampleRate << " Hz, preset " << c.preset + 1;
}

class RatesAndChangingBlockSizes : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (RatesAndChangingBlockSizes, MatchTheSingleBlockRender)
{
    const auto [rate, preset] = GetParam();

    RenderFixture fixture (rate, 2, 512);
    applyPresetHoldingStill (fixture.processor, preset);
    const auto input = makeNoise (2, (int)(0.2 * rate), 23);

    fixture.prepare();
    const auto whole = fixture.render (input, input.getNumSamples());

    fixture.prepare();
    const auto varied =
        renderWithBlockSizes (fixture.processor, input, {1, 7, 0, 64, 333, 4096, 13, 512, 2, 1023});

    ASSERT_TRUE (allFinite (whole));
    EXPECT_LT (peakOf (whole), outputBound);
    EXPECT_TRUE (bitIdentical (whole, varied));
}

// Every rate a host offers, and every preset once.
INSTANTIATE_TEST_SUITE_P (HostRates, RatesAndChangingBlockSizes,
                          ::testing::Values (RateCase{44100.0, 0}, RateCase{48000.0, 1}, RateCase{88200.0, 2},
                                             RateCase{96000.0, 3}, RateCase{176400.0, 4},
                                             RateCase{192000.0, 5}, RateCase{44100.0, 6},
                                             RateCase{48000.0, 7}));

//==============================================================================
TEST (Validator, EveryParameterSweptFromRandomValuesWhileProcessing)
{
    const juce::int64 seed = 0x7A11;
    SCOPED_TRACE ("seed " + std::to_string (seed));

    RenderFixture fixture (48000.0, 2, 256);
    auto& processor = fixture.processor;
    juce::Random random (seed);
    hostile_input::scrambleParameters (processor, random);
    const auto input = makeNoise (2, 256, (uint32_t)seed);

    for (int index = 0; index < processor.getParameters().size(); ++index)
        for (int step = 0; step <= 8; ++step)
        {
            hostile_input::setNormalised (processor, index, (float)step / 8.0f);
            const auto output = fixture.render (input, 256);
            ASSERT_LT (peakOf (output), outputBound)
                << processor.getParameters()[index]->getName (64) << " at step " << step;
        }
}

//==============================================================================
TEST (Validator, StateRestoredAfterScrambleRendersAsBeforeAfterAFreshPrepare)
{
    const juce::int64 seed = 0x57A7E;
    SCOPED_TRACE ("seed " + std::to_string (seed));

    RenderFixture fixture (48000.0, 2, 256);
    auto& processor = fixture.processor;
    juce::Random random (seed);
    hostile_input::scrambleParameters (processor, random);
    const auto input = makeNoise (2, 24000, (uint32_t)seed);

    fixture.prepare();
    const auto before = fixture.render (input, 256);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    hostile_input::scrambleParameters (processor, random);
    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    fixture.prepare();
    const auto after = fixture.render (input, 256);

    juce::MemoryBlock savedAgain;
    processor.getStateInformation (savedAgain);

    EXPECT_TRUE (bitIdentical (before, after));
    EXPECT_EQ (saved, savedAgain);
}

//==============================================================================
struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool supported;
};

std::ostream& operator<< (std::ostream& out, const LayoutCase& c)
{
    return out << c.name;
}

class BusLayouts : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (BusLayouts, AreAcceptedOrRefusedKeepingThePreviousLayout)
{
    const auto& layoutCase = GetParam();
    TalvenoriscoAudioProcessor processor;
    const auto stereoLayout = processor.getBusesLayout();

    juce::AudioProcessor::BusesLayout requested;
    requested.inputBuses.add (layoutCase.input);
    requested.outputBuses.add (layoutCase.output);

    EXPECT_EQ (processor.checkBusesLayoutSupported (requested), layoutCase.supported);
    EXPECT_EQ (processor.setBusesLayout (requested), layoutCase.supported);
    EXPECT_TRUE (processor.getBusesLayout() == (layoutCase.supported ? requested : stereoLayout));
}

INSTANTIATE_TEST_SUITE_P (
    MainBuses, BusLayouts,
    ::testing::Values (
        LayoutCase{"StereoToStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true},
        LayoutCase{"MonoToMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true},
        LayoutCase{"MonoToStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false},
        LayoutCase{"StereoToMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false},
        LayoutCase{"InputDisabled", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(),
                   false},
        LayoutCase{"OutputDisabled", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(),
                   false},
        LayoutCase{"BothDisabled", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::disabled(),
                   false},
        LayoutCase{"Surround", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(),
                   false}),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (Validator, BusesSwitchedToMonoDisabledAndBackSoundAsBefore)
{
    const auto input = makeNoise (2, 8192, 5);
    RenderFixture reference (48000.0, 2, 512);
    const auto expected = reference.render (input, 512);

    RenderFixture fixture (48000.0, 1, 512);
    auto& processor = fixture.processor;
    juce::AudioBuffer<float> monoInput (1, input.getNumSamples());
    monoInput.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    EXPECT_TRUE (allFinite (fixture.render (monoInput, 512)));

    // A host that tries to switch a bus off is refused; the bus stays on.
    EXPECT_FALSE (processor.getBus (true, 0)->enable (false));
    EXPECT_FALSE (processor.getBus (false, 0)->enable (false));
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());

    auto stereo = processor.getBusesLayout();
    stereo.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    stereo.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (stereo));
    fixture.prepare();

    EXPECT_TRUE (bitIdentical (fixture.render (input, 512), expected));
}

//==============================================================================
TEST (Validator, ReportsNoLatencyAndTheDryPathIsUndelayed)
{
    RenderFixture fixture (48000.0, 2, 512);
    testing_helpers::setPlain (fixture.processor, ParamIds::mix, 0.0f);
    fixture.prepare();
    const auto input = makeNoise (2, 4096, 3);

    EXPECT_EQ (fixture.processor.getLatencySamples(), 0);
    EXPECT_TRUE (bitIdentical (fixture.render (input, 512), input));
}

/** RMS of all channels over a range of samples, in dBFS. */
float rmsDecibels (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    return juce::Decibels::gainToDecibels ((float)testing_helpers::rms (buffer, start, length), -400.0f);
}

TEST (Validator, DefaultTailIsAudibleAndDiesWithinTheReportedTail)
{
    constexpr double rate = 44100.0;
    RenderFixture fixture (rate, 2, 4096);
    const double tailSeconds = fixture.processor.getTailLengthSeconds();
    ASSERT_EQ (tailSeconds, 30.0);

    const int burst = (int)(0.5 * rate);
    const int second = (int)rate;
    juce::AudioBuffer<float> signal (2, burst + (int)(tailSeconds * rate));
    signal.clear();
    const auto noise = makeNoise (2, burst, 31);

    for (int channel = 0; channel < 2; ++channel)
        signal.copyFrom (channel, 0, noise, channel, 0, burst);

    const auto output = fixture.render (signal, 4096);

    EXPECT_GT (rmsDecibels (output, burst, second / 10), -40.0f) << "the tail right after the burst";
    EXPECT_LT (rmsDecibels (output, output.getNumSamples() - second, second), -120.0f)
        << "the last second of the reported tail";
}
} // namespace
