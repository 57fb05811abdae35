// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/EngineTables.h"
#include "helpers/EngineFixture.h"

namespace
{
using testing_helpers::allFinite;
using testing_helpers::bitIdentical;
using testing_helpers::EngineFixture;
using testing_helpers::makeImpulse;
using testing_helpers::makeNoise;
using testing_helpers::makeSilence;
using testing_helpers::rms;

/** Busy settings that run every stage, with some of the dry path in the mix. */
EngineSettings busyMixedSettings()
{
    auto settings = testing_helpers::busySettings();
    settings.mix = 0.6f;
    return settings;
}

double peak (const juce::AudioBuffer<float>& buffer, int start)
{
    return buffer.getMagnitude (start, buffer.getNumSamples() - start);
}

/** A low, steady two-tone burst: little is lost to the interpolation of the delays. */
juce::AudioBuffer<float> lowToneBurst (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample (
                c, n,
                (float)(0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * n / sampleRate) +
                        0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * n / sampleRate)));

    return buffer;
}

/** Total delay of the four input diffusers of a channel, in ms. */
double inputDiffusionMs (int channel)
{
    double total = 0.0;

    for (const float ms : EngineTables::inputDiffuserDelayMs[(size_t)std::min (channel, 1)])
        total += ms;

    return total;
}

//==============================================================================
TEST (ReverbEngine, MixZeroReturnsTheInputBitForBit)
{
    for (auto settings : {EngineSettings{}, busyMixedSettings()})
    {
        settings.mix = 0.0f;
        EngineFixture fixture (48000.0, 2, settings);

        const auto input = makeNoise (2, 24000, 11);
        EXPECT_TRUE (bitIdentical (fixture.render (input, 512), input)) << "seed 11";
    }
}

TEST (ReverbEngine, ImpulseShowsEachLineWhereTheGeometryPutsIt)
{
    // Without diffusion, feedback and modulation every line carries the injected
    // impulse once: pre-delay + input diffusers + line + in-loop diffuser.
    constexpr double sampleRate = 48000.0;
    constexpr double preDelayMs = 10.0;
    EngineSettings settings;
    settings.preDelayMs = (float)preDelayMs;
    settings.diffusion = 0.0f;
    settings.feedback = 0.0f;
    settings.modDepthMs = 0.0f;
    settings.warp = 0.0f;
    settings.mix = 1.0f;
    EngineFixture fixture (sampleRate, 2, settings);

    constexpr int numSamples = 8000;
    const auto output = fixture.render (makeImpulse (2, numSamples), 512);

    struct Tap
    {
        int channel;
        size_t line;
        float sign;
    };

    const Tap taps[] = {{0, 0, 1.0f}, {0, 2, 1.0f},  {0, 4, -1.0f}, {0, 6, -1.0f},
                        {1, 1, 1.0f}, {1, 3, -1.0f}, {1, 5, 1.0f},  {1, 7, -1.0f}};
    std::vector<bool> insideTap[2]{std::vector<bool> (numSamples), std::vector<bool> (numSamples)};

    for (const auto& tap : taps)
    {
        const double lineMs = EngineTables::lineMsPerSize[tap.line] + EngineTables::lineOffsetMs[tap.line];
        const double expectedSample = (preDelayMs + inputDiffusionMs (tap.channel) + lineMs +
                                       EngineTables::loopDiffuserDelayMs[tap.line]) *
                                      sampleRate / 1000.0;

        // The interpolations smear the tap over a few samples but keep its area and centre.
        double area = 0.0, moment = 0.0;
        const int centre = (int)std::lround (expectedSample);
        ASSERT_LT (centre + 8, numSamples);

        for (int n = centre - 8; n <= centre + 8; ++n)
        {
            area += output.getSample (tap.channel, n);
            moment += (double)n * output.getSample (tap.channel, n);
            insideTap[tap.channel][(size_t)n] = true;
        }

        EXPECT_NEAR (area, tap.sign * 0.5 * EngineTables::invSqrt8, 1.0e-5) << "line " << tap.line;
        EXPECT_NEAR (moment / area, expectedSample, 0.05) << "line " << tap.line;
    }

    EXPECT_NEAR (inputDiffusionMs (0), 45.14, 1.0e-4);
    EXPECT_NEAR (inputDiffusionMs (1), 45.30, 1.0e-4);

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            if (!insideTap[channel][(size_t)n])
            {
                ASSERT_EQ (output.getSample (channel, n), 0.0f) << "channel " << channel << " sample " << n;
            }
        }
    }
}

TEST (ReverbEngine, FreezeHoldsTheTailsEnergy)
{
    // Frozen, the tank recirculates through orthogonal mixing and all-passes
    // only: its energy stays put for seconds, where the same tail unfrozen
    // falls away. Without modulation the delays are fixed, so the measure is steady.
    constexpr double sampleRate = 48000.0;
    const int second = (int)sampleRate;

    for (const bool frozen : {true, false})
    {
        EngineSettings settings;
        settings.mix = 1.0f;
        settings.decay = 0.5f;
        settings.feedback = 0.5f;
        settings.modDepthMs = 0.0f;
        EngineFixture fixture (sampleRate, 2, settings);

        fixture.render (lowToneBurst (2, second * 3 / 10, sampleRate), 512);
        fixture.render (makeSilence (2, second / 10), 512);
        fixture.settings.freeze = frozen;
        const auto tail = fixture.render (makeSilence (2, 5 * second), 512);

        const int half = second / 2;
        const double start = rms (tail, 0, half);
        const double early = rms (tail, half, half);
        const double late = rms (tail, 9 * half, half);
        ASSERT_GT (start, 1.0e-3) << "frozen " << frozen;

        if (frozen)
            EXPECT_NEAR (juce::Decibels::gainToDecibels (late / early), 0.0, 1.0);
        else
            EXPECT_LT (juce::Decibels::gainToDecibels (late / start), -80.0);
    }
}

TEST (ReverbEngine, OverdrivenFeedbackSustainsButStaysBounded)
{
    // Once the input has left the lines, every line sample is at most 1.35 (loop gain
    // cap) * 0.995 (saturator clip). A cubic read adds at most 1.25 (Catmull-Rom's
    // largest weight sum), an all-pass with coefficient g at most (1 + g) / (1 - g),
    // and a wet tap sums four diffusers times 0.5.
    constexpr double sampleRate = 48000.0;
    const int second = (int)sampleRate;
    const float loopCoefficient = 0.42f; // DIFFUSION 0.5
    const double bound = 1.35 * 0.995 * 1.25 * (1.0 + loopCoefficient) / (1.0 - loopCoefficient) * 2.0;

    EngineSettings settings;
    settings.mix = 1.0f;
    settings.feedback = 1.2f;
    settings.decay = 0.99f;
    settings.diffusion = 0.5f;
    EngineFixture fixture (sampleRate, 2, settings);

    fixture.render (makeNoise (2, second / 10, 21), 512);
    const auto tail = fixture.render (makeSilence (2, 2 * second), 512);

    ASSERT_TRUE (allFinite (tail)) << "seed 21";
    EXPECT_LT (peak (tail, second / 2), bound) << "seed 21";
    EXPECT_GT (rms (tail, 3 * second / 2, second / 2), 0.01) << "seed 21: the tail should sustain itself";
}

TEST (ReverbEngine, TwoEnginesGiveBitIdenticalOutput)
{
    EngineFixture first (48000.0, 2, busyMixedSettings()), second (48000.0, 2, busyMixedSettings());
    const auto input = makeNoise (2, 24000, 31);
    EXPECT_TRUE (bitIdentical (first.render (input, 512), second.render (input, 512))) << "seed 31";
}

TEST (ReverbEngine, ResetSoundsLikeAFreshPrepare)
{
    // Reset clears the memories and restarts every oscillator and noise source,
    // with the glides at the settings last handed in.
    const auto input = makeNoise (2, 24000, 33);
    EngineFixture used (48000.0, 2, busyMixedSettings());
    used.render (input, 512);
    used.settings.size = 2.5f;
    used.settings.shimmerPitchSemitones = -5.0f;
    used.render (input, 512);
    used.engine.reset();

    EngineFixture fresh (48000.0, 2, used.settings);
    EXPECT_TRUE (bitIdentical (used.render (input, 512), fresh.render (input, 512))) << "seed 33";
}

TEST (ReverbEngine, BlockSizeDoesNotChangeTheOutput)
{
    const auto input = makeNoise (2, 12000, 41);
    std::vector<juce::AudioBuffer<float>> outputs;

    for (const int blockSize : {4096, 1, 2, 3, 17, 512})
    {
        EngineFixture fixture (48000.0, 2, busyMixedSettings());
        outputs.push_back (fixture.render (input, blockSize));
        EXPECT_TRUE (bitIdentical (outputs.front(), outputs.back()))
            << "block size " << blockSize << ", seed 41";
    }
}

TEST (ReverbEngine, EmptyBlocksChangeNoAudioState)
{
    // A block of no samples only refreshes the per-block settings.
    const auto input = makeNoise (2, 8192, 43);
    EngineFixture plain (48000.0, 2, busyMixedSettings()), interrupted (48000.0, 2, busyMixedSettings());
    juce::AudioBuffer<float> output (input);

    for (int start = 0; start < output.getNumSamples(); start += 512)
    {
        interrupted.engine.process (output.getArrayOfWritePointers(), 2, 2, 0, interrupted.settings);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 512);
        interrupted.engine.process (block.getArrayOfWritePointers(), 2, 2, 512, interrupted.settings);
    }

    EXPECT_TRUE (bitIdentical (plain.render (input, 512), output)) << "seed 43";
}

TEST (ReverbEngine, NonFiniteInputSamplesAreSilence)
{
    auto input = makeNoise (2, 12000, 51);
    auto zeroed = input;
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};

    for (int n = 100, k = 0; n < 12000; n += 997, ++k)
    {
        input.setSample (k % 2, n, hostile[k % 3]);
        zeroed.setSample (k % 2, n, 0.0f);
    }

    EngineFixture hit (48000.0, 2, busyMixedSettings()), clean (48000.0, 2, busyMixedSettings());

    const auto output = hit.render (input, 512);
    EXPECT_TRUE (allFinite (output)) << "seed 51";
    EXPECT_TRUE (bitIdentical (output, clean.render (zeroed, 512))) << "seed 51";
}

class EngineAtSampleRate : public ::testing::TestWithParam<double>
{
};

TEST_P (EngineAtSampleRate, RunsMonoAndStereoWithMonoAsTheLeftChannel)
{
    // Channel 0's path never touches channel 1's state, so a mono engine
    // plays exactly the left channel of a stereo one.
    const double sampleRate = GetParam();
    const int numSamples = (int)(0.2 * sampleRate);
    const auto input = makeNoise (2, numSamples, 61);
    auto settings = busyMixedSettings();
    settings.mix = 1.0f; // no dry path: what is heard is the reverb

    EngineFixture stereo (sampleRate, 2, settings);
    const auto stereoOutput = stereo.render (input, 512);

    ASSERT_TRUE (allFinite (stereoOutput)) << "rate " << sampleRate << ", seed 61";
    EXPECT_GT (rms (stereoOutput, numSamples / 2, numSamples / 2), 2.0e-4) << "rate " << sampleRate;
    EXPECT_LT (peak (stereoOutput, 0), 8.0) << "rate " << sampleRate;

    juce::AudioBuffer<float> monoInput (1, numSamples);
    monoInput.copyFrom (0, 0, input, 0, 0, numSamples);

    EngineFixture mono (sampleRate, 1, settings);
    const auto monoOutput = mono.render (monoInput, 512);

    for (int n = 0; n < numSamples; ++n)
        ASSERT_EQ (monoOutput.getSample (0, n), stereoOutput.getSample (0, n))
            << "rate " << sampleRate << ", sample " << n << ", seed 61";
}

INSTANTIATE_TEST_SUITE_P (Rates, EngineAtSampleRate,
                          ::testing::Values (22050.0, 44100.0, 48000.0, 96000.0, 192000.0));
} // namespace
