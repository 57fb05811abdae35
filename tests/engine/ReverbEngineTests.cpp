#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/EngineTables.h"
#include "helpers/ProcessorFixture.h"

namespace
{
using testing_helpers::allFinite;
using testing_helpers::bitIdentical;
using testing_helpers::makeImpulse;
using testing_helpers::makeNoise;
using testing_helpers::RenderFixture;

struct Setting
{
    const char* id;
    float value;
};

/** Busy settings that run every stage: drive, shimmer, tape, reverse, modulation. */
const std::initializer_list<Setting> busySettings{
    {ParamIds::size, 0.7f},       {ParamIds::mix, 0.6f},        {ParamIds::feedback, 1.0f},
    {ParamIds::diffusion, 0.8f},  {ParamIds::mod, 3.0f},        {ParamIds::predelay, 20.0f},
    {ParamIds::lowCut, 100.0f},   {ParamIds::highCut, 9000.0f}, {ParamIds::warp, 0.7f},
    {ParamIds::shimmerMix, 0.5f}, {ParamIds::reverse, 1.0f},
};

/** Applies the settings and prepares again, so the smoothers start at them. */
void applyAndPrepare (RenderFixture& fixture, std::initializer_list<Setting> settings)
{
    for (const auto& setting : settings)
        testing_helpers::setPlain (fixture.processor, setting.id, setting.value);

    fixture.prepare();
}

juce::AudioBuffer<float> silence (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    return buffer;
}

double rms (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    double energy = 0.0;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = start; n < start + numSamples; ++n)
            energy += (double)buffer.getSample (c, n) * buffer.getSample (c, n);

    return std::sqrt (energy / (buffer.getNumChannels() * numSamples));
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
TEST (EngineConductor, MixZeroReturnsTheInputBitForBit)
{
    for (const auto& extra : {std::initializer_list<Setting>{}, busySettings})
    {
        RenderFixture fixture;
        applyAndPrepare (fixture, extra);
        applyAndPrepare (fixture, {{ParamIds::mix, 0.0f}});

        const auto input = makeNoise (2, 24000, 11);
        EXPECT_TRUE (bitIdentical (fixture.render (input, 512), input)) << "seed 11";
    }
}

TEST (EngineConductor, ImpulseShowsEachLineWhereTheGeometryPutsIt)
{
    // Without diffusion, feedback and modulation every line carries the injected
    // impulse once: pre-delay + input diffusers + line + in-loop diffuser.
    constexpr double sampleRate = 48000.0;
    constexpr double preDelayMs = 10.0;
    RenderFixture fixture (sampleRate);
    applyAndPrepare (fixture, {{ParamIds::predelay, (float)preDelayMs},
                               {ParamIds::diffusion, 0.0f},
                               {ParamIds::feedback, 0.0f},
                               {ParamIds::mod, 0.0f},
                               {ParamIds::warp, 0.0f},
                               {ParamIds::mix, 1.0f}});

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

TEST (EngineConductor, FreezeHoldsTheTailsEnergy)
{
    // Frozen, the tank recirculates through orthogonal mixing and all-passes
    // only: its energy stays put for seconds, where the same tail unfrozen
    // falls away. Without modulation the delays are fixed, so the measure is steady.
    constexpr double sampleRate = 48000.0;
    const int second = (int)sampleRate;

    for (const bool frozen : {true, false})
    {
        RenderFixture fixture (sampleRate);
        applyAndPrepare (fixture, {{ParamIds::mix, 1.0f},
                                   {ParamIds::decay, 0.5f},
                                   {ParamIds::feedback, 0.5f},
                                   {ParamIds::mod, 0.0f}});

        fixture.render (lowToneBurst (2, second * 3 / 10, sampleRate), 512);
        fixture.render (silence (2, second / 10), 512);
        testing_helpers::setPlain (fixture.processor, ParamIds::freeze, frozen ? 1.0f : 0.0f);
        const auto tail = fixture.render (silence (2, 5 * second), 512);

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

TEST (EngineConductor, OverdrivenFeedbackSustainsButStaysBounded)
{
    // Once the input has left the lines, every line sample is at most 1.35 (loop gain
    // cap) * 0.995 (saturator clip). A cubic read adds at most 1.25 (Catmull-Rom's
    // largest weight sum), an all-pass with coefficient g at most (1 + g) / (1 - g),
    // and a wet tap sums four diffusers times 0.5.
    constexpr double sampleRate = 48000.0;
    const int second = (int)sampleRate;
    const float loopCoefficient = 0.42f; // DIFFUSION 0.5
    const double bound = 1.35 * 0.995 * 1.25 * (1.0 + loopCoefficient) / (1.0 - loopCoefficient) * 2.0;

    RenderFixture fixture (sampleRate);
    applyAndPrepare (fixture, {{ParamIds::mix, 1.0f},
                               {ParamIds::feedback, 1.2f},
                               {ParamIds::decay, 0.99f},
                               {ParamIds::diffusion, 0.5f}});

    fixture.render (makeNoise (2, second / 10, 21), 512);
    const auto tail = fixture.render (silence (2, 2 * second), 512);

    ASSERT_TRUE (allFinite (tail)) << "seed 21";
    EXPECT_LT (peak (tail, second / 2), bound) << "seed 21";
    EXPECT_GT (rms (tail, 3 * second / 2, second / 2), 0.01) << "seed 21: the tail should sustain itself";
}

TEST (EngineConductor, TwoProcessorsGiveBitIdenticalOutput)
{
    RenderFixture first, second;
    const std::initializer_list<Setting> randomized{
        {ParamIds::sizeRnd, 0.6f}, {ParamIds::shimmerPitchRnd, -0.8f}, {ParamIds::lowCutRnd, 0.4f}};

    for (auto* fixture : {&first, &second})
    {
        applyAndPrepare (*fixture, busySettings);
        applyAndPrepare (*fixture, randomized);
    }

    const auto input = makeNoise (2, 24000, 31);
    EXPECT_TRUE (bitIdentical (first.render (input, 512), second.render (input, 512))) << "seed 31";
}

TEST (EngineConductor, BlockSizeDoesNotChangeTheOutput)
{
    const auto input = makeNoise (2, 12000, 41);
    std::vector<juce::AudioBuffer<float>> outputs;

    for (const int blockSize : {4096, 1, 17, 512})
    {
        RenderFixture fixture (48000.0, 2, 4096);
        applyAndPrepare (fixture, busySettings);
        outputs.push_back (fixture.render (input, blockSize));
        EXPECT_TRUE (bitIdentical (outputs.front(), outputs.back()))
            << "block size " << blockSize << ", seed 41";
    }
}

TEST (EngineConductor, EmptyBlocksChangeNoAudioState)
{
    // A block of no samples only refreshes the per-block settings.
    const auto input = makeNoise (2, 8192, 43);
    RenderFixture plain, interrupted;
    applyAndPrepare (plain, busySettings);
    applyAndPrepare (interrupted, busySettings);

    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += 512)
    {
        interrupted.processor.processBlock (empty, midi);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 512);
        interrupted.processor.processBlock (block, midi);
    }

    EXPECT_TRUE (bitIdentical (plain.render (input, 512), output)) << "seed 43";
}

TEST (EngineConductor, NonFiniteInputSamplesAreSilence)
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

    RenderFixture hit, clean;
    applyAndPrepare (hit, busySettings);
    applyAndPrepare (clean, busySettings);

    const auto output = hit.render (input, 512);
    EXPECT_TRUE (allFinite (output)) << "seed 51";
    EXPECT_TRUE (bitIdentical (output, clean.render (zeroed, 512))) << "seed 51";
}

class EngineAtSampleRate : public ::testing::TestWithParam<double>
{
};

TEST_P (EngineAtSampleRate, RunsMonoAndStereoWithMonoAsTheLeftChannel)
{
    // Channel 0's path never touches channel 1's state, so the mono layout
    // plays exactly the left channel of the stereo one.
    const double sampleRate = GetParam();
    const int numSamples = (int)(0.2 * sampleRate);
    const auto input = makeNoise (2, numSamples, 61);

    RenderFixture stereo (sampleRate, 2);
    applyAndPrepare (stereo, busySettings);
    const auto stereoOutput = stereo.render (input, 512);

    ASSERT_TRUE (allFinite (stereoOutput)) << "rate " << sampleRate << ", seed 61";
    EXPECT_GT (rms (stereoOutput, numSamples / 2, numSamples / 2), 0.01) << "rate " << sampleRate;
    EXPECT_LT (peak (stereoOutput, 0), 8.0) << "rate " << sampleRate;

    juce::AudioBuffer<float> monoInput (1, numSamples);
    monoInput.copyFrom (0, 0, input, 0, 0, numSamples);

    RenderFixture mono (sampleRate, 1);
    applyAndPrepare (mono, busySettings);
    const auto monoOutput = mono.render (monoInput, 512);

    for (int n = 0; n < numSamples; ++n)
        ASSERT_EQ (monoOutput.getSample (0, n), stereoOutput.getSample (0, n))
            << "rate " << sampleRate << ", sample " << n << ", seed 61";
}

INSTANTIATE_TEST_SUITE_P (Rates, EngineAtSampleRate,
                          ::testing::Values (22050.0, 44100.0, 48000.0, 96000.0, 192000.0));
} // namespace
