// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's output laws, checked against their formulas: the dry/wet mix,
// the output gain, and the glides that keep a moved control from clicking.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/EngineTables.h"
#include "helpers/EngineFixture.h"

namespace
{
using testing_helpers::busySettings;
using testing_helpers::EngineFixture;
using testing_helpers::makeNoise;

constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> render (EngineSettings settings, const juce::AudioBuffer<float>& input)
{
    EngineFixture fixture (sampleRate, 2, settings);
    return fixture.render (input, 512);
}

juce::AudioBuffer<float> constantInput (float value, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);

    return buffer;
}

//==============================================================================
TEST (EngineLaws, MixBlendsDryAndWetByItsLaw)
{
    // At MIX 1 the output is the wet signal alone; the wet path does not
    // depend on MIX, so every other MIX is the law's blend of input and that.
    const auto input = makeNoise (2, 9600, 71);
    auto settings = busySettings();
    settings.mix = 1.0f;
    const auto wet = render (settings, input);

    for (const float m : {0.1f, 0.5f, 0.8f})
    {
        settings.mix = m;
        const auto output = render (settings, input);
        const float dryGain = (1.0f - m) * (1.0f + 0.35f * m);
        const float wetGain = m * (1.0f + 0.35f * (1.0f - m));

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < input.getNumSamples(); ++n)
            {
                const float x = input.getSample (c, n), w = wet.getSample (c, n);
                ASSERT_NEAR (output.getSample (c, n), dryGain * x + wetGain * w,
                             2.0e-7f * (std::abs (x) + std::abs (w)))
                    << "mix " << m << ", channel " << c << ", sample " << n << ", seed 71";
            }
    }
}

TEST (EngineLaws, OutputGainScalesTheOutputByItsDecibels)
{
    const auto input = makeNoise (2, 9600, 73);
    auto settings = busySettings();
    const auto unity = render (settings, input);

    for (const float decibels : {-12.0f, -2.5f, 6.0f, 12.0f, -100.0f})
    {
        settings.outputGainDb = decibels;
        const auto output = render (settings, input);
        const float gain = decibels > -100.0f ? std::pow (10.0f, 0.05f * decibels) : 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < input.getNumSamples(); ++n)
                ASSERT_NEAR (output.getSample (c, n), gain * unity.getSample (c, n),
                             1.0e-6f * std::abs (unity.getSample (c, n)))
                    << decibels << " dB, channel " << c << ", sample " << n << ", seed 73";
    }
}

//==============================================================================
// Glides: one control moved at a block boundary. Where the glide can be
// read from the output alone, the test reads it exactly: the input is a
// constant and the wet path still silent (a long pre-delay or long lines).

/** The largest step between neighbouring samples of channel 0 in [start, end). */
float largestStep (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    float largest = 0.0f;

    for (int n = std::max (1, start); n < end; ++n)
        largest = std::max (largest, std::abs (buffer.getSample (0, n) - buffer.getSample (0, n - 1)));

    return largest;
}

/** The largest second difference of channel 0 in [start, end): small on a
    low sine, however its level or pitch glides, and as large as the step
    itself where it jumps.
*/
float largestCurvature (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    float largest = 0.0f;

    for (int n = std::max (2, start); n < end; ++n)
        largest = std::max (largest, std::abs (buffer.getSample (0, n) - 2.0f * buffer.getSample (0, n - 1) +
                                               buffer.getSample (0, n - 2)));

    return largest;
}

/** The framework's one-pole coefficient for the 25 ms glides. */
const float glideCoefficient =
    1.0f - std::exp (-1.0f / (EngineTables::parameterSmoothingSeconds * (float)sampleRate));

TEST (EngineGlides, MixGlidesWithItsTimeConstant)
{
    // The wet path is silent for the first 250 ms, so the output is the dry
    // gain of the gliding MIX: its slope is at most 1.35 per unit of MIX.
    EngineSettings settings;
    settings.preDelayMs = 250.0f;
    settings.mix = 0.0f;
    EngineFixture fixture (sampleRate, 2, settings);
    fixture.settings.mix = 1.0f;
    const auto output = fixture.render (constantInput (1.0f, 10000), 512);

    // Before the move the output was the input (1), so the first step counts too.
    EXPECT_LE (largestStep (output, 0, 10000), 1.35f * glideCoefficient * 1.001f);
    EXPECT_LE (1.0f - output.getSample (0, 0), 1.35f * glideCoefficient * 1.001f);
    EXPECT_NEAR (output.getSample (0, 9999), 0.0f, 0.005f) << "eight time constants on";
}

TEST (EngineGlides, OutputGainRampsOverTwentyMilliseconds)
{
    EngineSettings settings;
    settings.preDelayMs = 250.0f;
    settings.mix = 0.0f;
    EngineFixture fixture (sampleRate, 2, settings);
    fixture.settings.outputGainDb = 12.0f;
    const auto output = fixture.render (constantInput (1.0f, 2000), 512);

    const float target = std::pow (10.0f, 0.6f);
    const int rampLength = (int)(EngineTables::outputGainRampSeconds * sampleRate);
    EXPECT_LE (largestStep (output, 0, 2000), (target - 1.0f) / (float)rampLength * 1.001f);
    EXPECT_LE (output.getSample (0, 0) - 1.0f, (target - 1.0f) / (float)rampLength * 1.001f);
    EXPECT_NEAR (output.getSample (0, rampLength - 2), target - (target - 1.0f) / (float)rampLength, 1.0e-4f);
    EXPECT_NEAR (output.getSample (0, rampLength + 10), target, 1.0e-5f);
}

TEST (EngineGlides, FreezeRampsOverFortyMilliseconds)
{
    // At SIZE 20 the lines stay silent for over half a second, so at MIX 1
    // the output is f times the locked input, (1 - f) times the constant
    // input: f (1 - f), which rises to a quarter halfway up the ramp and
    // falls to 0 at its end.
    EngineSettings settings;
    settings.size = 20.0f;
    settings.mix = 1.0f;
    settings.modDepthMs = 0.0f;
    EngineFixture fixture (sampleRate, 2, settings);
    fixture.render (constantInput (1.0f, 512), 512);
    fixture.settings.freeze = true;
    const auto output = fixture.render (constantInput (1.0f, 4096), 512);

    // The ramp adds its step up in float: near its end 1 - f is a few percent off.
    const int rampLength = (int)(EngineTables::freezeRampSeconds * sampleRate);
    EXPECT_LE (largestStep (output, 0, 4096), 1.03f / (float)rampLength);
    EXPECT_LE (output.getSample (0, 0), 1.03f / (float)rampLength) << "the output was 0 before";
    EXPECT_NEAR (output.getSample (0, rampLength / 2), 0.25f, 1.0e-4f);
    EXPECT_EQ (output.getSample (0, rampLength + 10), 0.0f);
}

struct SineGlide
{
    const char* control;
    std::function<void (EngineSettings&)> from, to;
    float largestCurvatureRatio; // largest curvature after the move over the largest before it
};

std::ostream& operator<< (std::ostream& stream, const SineGlide& row)
{
    return stream << row.control;
}

class SineGlides : public ::testing::TestWithParam<SineGlide>
{
};

TEST_P (SineGlides, MovingTheControlKeepsASinesTailSmooth)
{
    // A steady 110 Hz sine through the tank: a control that jumped would
    // step the tail by a good part of its level at once, where the sine's
    // second difference is a few ten-thousandths of its level.
    const auto& row = GetParam();
    EngineSettings settings;
    settings.mix = 1.0f;
    settings.modDepthMs = 0.0f;
    row.from (settings);
    EngineFixture fixture (sampleRate, 2, settings);

    const int length = (int)(0.4 * sampleRate);
    juce::AudioBuffer<float> sine (2, length);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < length; ++n)
            sine.setSample (
                c, n,
                0.3f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * n / sampleRate));

    const auto before = fixture.render (sine, 512);
    row.to (fixture.settings);
    const auto after = fixture.render (sine, 512);

    const float steady = largestCurvature (before, length / 2, length);
    ASSERT_GT (steady, 1.0e-5f);
    EXPECT_LE (largestCurvature (after, 0, length), row.largestCurvatureRatio * steady)
        << "steady " << steady;
}

INSTANTIATE_TEST_SUITE_P (Engine, SineGlides,
                          ::testing::Values (SineGlide{"SIZE",
                                                       [] (EngineSettings& s)
                                                       {
                                                           s.diffusion = 0.0f;
                                                           s.feedback = 0.0f;
                                                       },
                                                       [] (EngineSettings& s) { s.size = 1.5f; }, 20.0f},
                                             SineGlide{"DECAY", [] (EngineSettings& s) { s.decay = 0.2f; },
                                                       [] (EngineSettings& s) { s.decay = 0.95f; }, 15.0f}));
} // namespace
