// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "engine/TankRest.h"
#include "helpers/EngineFixture.h"
#include "processor/EngineSettingsFromSlots.h"
#include "processor/FactoryPresets.h"

namespace
{
using testing_helpers::EngineFixture;

EngineSettings presetSettings (int index)
{
    const auto& preset = factoryPresets[(size_t)index];
    return engineSettingsFromSlots (preset.values, preset.outputGainDb, preset.freeze, preset.reverse);
}

constexpr double rate = 48000.0;

int samplesFor (double seconds)
{
    return (int)(seconds * rate);
}

/** Silence with noise bursts of 0.3 s at the given times (in seconds). */
juce::AudioBuffer<float> burstsAt (std::initializer_list<double> starts, double seconds)
{
    auto signal = testing_helpers::makeSilence (2, samplesFor (seconds));
    const auto burst = testing_helpers::makeNoise (2, samplesFor (0.3), 7);

    for (const double start : starts)
        for (int c = 0; c < 2; ++c)
            signal.copyFrom (c, samplesFor (start), burst, c, 0, burst.getNumSamples());

    return signal;
}

/** A render in blocks, with a change of settings at some blocks, that notes
    how many blocks rested.
*/
struct Render
{
    juce::AudioBuffer<float> output;
    int restedBlocks = 0;
};

using SettingsChange = std::function<void (EngineSettings&, int sample)>;

Render render (const EngineSettings& initial, const juce::AudioBuffer<float>& input, int blockSize,
               bool restingAllowed, const SettingsChange& change = {})
{
    // As the processor runs the engine: denormals flush to zero.
    const juce::ScopedNoDenormals noDenormals;
    EngineFixture fixture (rate, 2, initial);
    fixture.engine.setRestingAllowed (restingAllowed);
    Render result{input, 0};

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int length = std::min (blockSize, input.getNumSamples() - start);

        if (change)
            change (fixture.settings, start);

        float* block[2]{result.output.getWritePointer (0, start), result.output.getWritePointer (1, start)};
        fixture.engine.process (block, 2, 2, length, fixture.settings);
        result.restedBlocks += fixture.engine.isResting() ? 1 : 0;
    }

    return result;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return largest;
}

struct RestCase
{
    const char* name;
    std::function<EngineSettings()> settings;
    bool rests;
};

void PrintTo (const RestCase& restCase, std::ostream* stream)
{
    *stream << restCase.name;
}

class TankRest : public testing::TestWithParam<RestCase>
{
};

// A burst, a long silence, a second burst and its tail: resting through the
// silence gives what running through it gives, within 1e-6.
TEST_P (TankRest, RestsOnlyWhereItMayAndWakesToWhatRunningGives)
{
    const auto& restCase = GetParam();
    const auto input = burstsAt ({0.0, 18.0}, 19.5);
    const auto running = render (restCase.settings(), input, 512, false);
    const auto resting = render (restCase.settings(), input, 512, true);

    EXPECT_EQ (resting.restedBlocks > 0, restCase.rests);
    EXPECT_LE (largestDifference (running.output, resting.output), 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Presets, TankRest,
                          testing::Values (RestCase{"InitDefault", [] { return presetSettings (0); }, true},
                                           RestCase{"TapeAndDeepModulation",
                                                    []
                                                    {
                                                        auto settings = presetSettings (0);
                                                        settings.warp = 0.9f;
                                                        settings.modDepthMs = 4.5f;
                                                        settings.size = 2.5f;
                                                        return settings;
                                                    },
                                                    true},
                                           RestCase{"ReverseOn",
                                                    []
                                                    {
                                                        auto settings = presetSettings (0);
                                                        settings.reverse = true;
                                                        return settings;
                                                    },
                                                    true},
                                           RestCase{"Shimmer",
                                                    []
                                                    {
                                                        auto settings = presetSettings (0);
                                                        settings.shimmerMix = 0.6f;
                                                        return settings;
                                                    },
                                                    true},
                                           RestCase{"InfiniteSuspensionFrozenEmpty",
                                                    [] { return presetSettings (7); }, true},
                                           RestCase{"SelfSustaining",
                                                    []
                                                    {
                                                        auto settings = presetSettings (0);
                                                        settings.feedback = 1.2f;
                                                        settings.decay = 0.99f;
                                                        return settings;
                                                    },
                                                    false}),
                          [] (const testing::TestParamInfo<RestCase>& param)
                          { return std::string (param.param.name); });

TEST (TankRest, SettingsThatChangeWhileRestingApplyAsIfTheTankHadRun)
{
    // SIZE, MOD, MIX, pre-delay, tape and output gain move during the rest;
    // DECAY rises past where the loop could hold a residue, which wakes it.
    const auto input = burstsAt ({0.0, 12.0}, 13.5);
    const SettingsChange change = [] (EngineSettings& settings, int sample)
    {
        if (sample >= samplesFor (10.0))
        {
            settings.size = 3.0f;
            settings.modDepthMs = 4.0f;
            settings.mix = 0.8f;
            settings.preDelayMs = 120.0f;
            settings.warp = 0.6f;
            settings.outputGainDb = -6.0f;
        }

        if (sample >= samplesFor (11.0))
            settings.decay = 0.95f;
    };
    const auto running = render (presetSettings (0), input, 256, false, change);
    const auto resting = render (presetSettings (0), input, 256, true, change);

    EXPECT_GT (resting.restedBlocks, 0);
    EXPECT_LE (largestDifference (running.output, resting.output), 1.0e-6f);
}

TEST (TankRest, FreezeAndReleaseWhileRestingWakeTheTank)
{
    // 08 rests frozen on an empty tank; its input is locked out until FREEZE
    // is released, then a burst enters and rings.
    const auto input = burstsAt ({3.0, 7.0}, 9.0);
    const SettingsChange change = [] (EngineSettings& settings, int sample)
    { settings.freeze = sample < samplesFor (5.0) || sample >= samplesFor (8.5); };
    const auto running = render (presetSettings (7), input, 512, false, change);
    const auto resting = render (presetSettings (7), input, 512, true, change);

    EXPECT_GT (resting.restedBlocks, 0);
    EXPECT_LE (largestDifference (running.output, resting.output), 1.0e-6f);
    EXPECT_GT (resting.output.getMagnitude (samplesFor (7.0), samplesFor (1.0)), 0.01f);
}

TEST (TankRest, AnyHeardInputSampleWakesTheTankButNonFiniteOnesDoNot)
{
    // 08 rests on its frozen, empty tank 1.8 s after it starts. In blocks of
    // 100 samples (a whole chunk of the input's silence check and part of
    // another) one quiet sample anywhere is input and wakes it; infinities,
    // NaN and -0 enter as silence and let it rest on.
    const juce::ScopedNoDenormals noDenormals;
    constexpr int blockSize = 100;

    for (const int position : {0, 63, 64, 99})
    {
        for (const bool heard : {true, false})
        {
            EngineFixture fixture (rate, 2, presetSettings (7));
            juce::AudioBuffer<float> block (2, blockSize);
            const auto processBlock = [&fixture, &block]
            {
                fixture.engine.process (block.getArrayOfWritePointers(), 2, 2, blockSize, fixture.settings);
                return fixture.engine.isResting();
            };

            for (int n = 0; n < samplesFor (2.0); n += blockSize)
            {
                block.clear();
                processBlock();
            }

            ASSERT_TRUE (fixture.engine.isResting());
            block.clear();
            block.setSample (1, position, heard ? 1.0e-30f : std::numeric_limits<float>::quiet_NaN());
            block.setSample (0, position, heard ? 0.0f : -std::numeric_limits<float>::infinity());
            block.setSample (0, (position + 50) % blockSize, -0.0f);
            EXPECT_EQ (processBlock(), !heard) << "sample " << position << (heard ? " heard" : " not finite");
        }
    }
}

TEST (TankRest, BlockSizesGiveTheSameOutput)
{
    const auto input = burstsAt ({0.0, 10.0}, 11.5);
    const auto reference = render (presetSettings (0), input, 512, true);

    for (const int blockSize : {1, 37, 4096})
    {
        const auto other = render (presetSettings (0), input, blockSize, true);
        EXPECT_GT (other.restedBlocks, 0) << blockSize;
        EXPECT_LE (largestDifference (reference.output, other.output), 1.0e-6f) << blockSize;
    }
}

TEST (TankRest, ADriveStalledShortOfItsTargetLetsTheTankRest)
{
    // FEEDBACK moves from 0.8 to 0.7 at the start: float rounding stalls the
    // drive's glide a few 1e-5 short, where it stands still as at its target.
    const auto input = burstsAt ({0.0, 10.0}, 11.5);
    const SettingsChange change = [] (EngineSettings& settings, int) { settings.feedback = 0.7f; };
    const auto running = render (presetSettings (0), input, 512, false, change);
    const auto resting = render (presetSettings (0), input, 512, true, change);

    EXPECT_GT (resting.restedBlocks, 0);
    EXPECT_LE (largestDifference (running.output, resting.output), 1.0e-6f);
}

TEST (TankRest, LoopGainBoundSeparatesDecayingFromSustainingLoops)
{
    EXPECT_LT (tank_rest::smallSignalLoopGain (0.5f, 0.8f, 48000.0f), 1.0f);
    EXPECT_LT (tank_rest::smallSignalLoopGain (0.9f, 0.5f, 48000.0f), 1.0f);
    EXPECT_GT (tank_rest::smallSignalLoopGain (0.99f, 1.2f, 48000.0f), 1.0f);
    EXPECT_GT (tank_rest::smallSignalLoopGain (0.98f, 1.0f, 48000.0f), 1.0f);
}
} // namespace
