// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ShimmerBank.h"
#include "helpers/Signals.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr float pi = 3.14159265f;

/** A bank whose eight heads are alike and hear the same sample; it answers
    with head 0's output, so each test follows one head through the bank.
*/
struct UniformBank
{
    UniformBank (float semitones, int numChannels, float initialPhase, uint32_t seed)
    {
        std::array<float, ShimmerBank::numHeads> phases, windowsMs;
        std::array<uint32_t, ShimmerBank::numHeads> seeds;
        phases.fill (initialPhase);
        windowsMs.fill (143.7f);
        seeds.fill (seed);
        bank.prepare (sampleRate, numChannels, phases.data(), windowsMs.data(), seeds.data());

        for (int h = 0; h < ShimmerBank::numHeads; ++h)
            bank.setSemitones (h, semitones);
    }

    float process (int channel, float x) { return bank.process (channel, Lanes (x))[0]; }

    void advance() { bank.advance(); }

    ShimmerBank bank;
};

UniformBank makeHead (float semitones, int numChannels = 2, float initialPhase = 0.0f,
                      uint32_t seed = 0x13579BDFu)
{
    return UniformBank (semitones, numChannels, initialPhase, seed);
}

/** Output of a channel (0 or 1) for a sine into both, after the memory has filled. */
std::vector<float> transposeSine (UniformBank& head, double frequencyHz, int samples, int channel = 0)
{
    std::vector<float> output;

    for (int n = 0; n < samples; ++n)
    {
        const auto x = 0.5f * (float)std::sin (2.0 * M_PI * frequencyHz * n / sampleRate);
        const float even = head.process (0, x);
        const float odd = head.process (1, x);
        head.advance();

        if (n >= 24000)
            output.push_back (channel == 0 ? even : odd);
    }

    return output;
}

/** Largest amplitude within +-1 % of a frequency: the heads drift by up to 8 cents. */
double peakAmplitudeNear (const std::vector<float>& signal, double frequencyHz)
{
    double peak = 0.0;

    for (double f = 0.99 * frequencyHz; f <= 1.01 * frequencyHz; f += 0.25)
        peak = std::max (peak, testing_helpers::amplitudeAt (signal, f, sampleRate));

    return peak;
}

/** The corner in Hz of a one-pole low-pass coefficient 1 - e^(-2 pi f / fs). */
double cornerOfLowpass (float coefficient)
{
    return -std::log (1.0 - (double)coefficient) * sampleRate / (2.0 * M_PI);
}

double cornerOfPole (float pole)
{
    return -std::log ((double)pole) * sampleRate / (2.0 * M_PI);
}

struct Band
{
    float semitones;
    double lowpassHz, dcHz;
    float gain;
};

class ShimmerBankBands : public testing::TestWithParam<Band>
{
};
} // namespace

TEST_P (ShimmerBankBands, BandFollowsTheInterval)
{
    const auto band = GetParam();
    const auto head = makeHead (band.semitones);

    EXPECT_NEAR (cornerOfLowpass (head.bank.getLowpassCoeff (0)), band.lowpassHz, 0.002 * band.lowpassHz);
    EXPECT_NEAR (cornerOfPole (head.bank.getDcPole (0)), band.dcHz, 0.002 * band.dcHz);
    EXPECT_FLOAT_EQ (head.bank.getGain (0), band.gain);
}

INSTANTIATE_TEST_SUITE_P (ShimmerBank, ShimmerBankBands,
                          testing::Values (Band{12.0f, 5000.0, 100.0, 1.15f}, Band{0.0f, 3200.0, 55.0, 1.15f},
                                           Band{6.0f, 4100.0, 77.5, 1.15f}, Band{-12.0f, 1350.0, 24.0, 1.18f},
                                           Band{24.0f, 5000.0, 100.0, 1.15f}));

// A sine comes out transposed by the interval (within the drift of +-8 cents),
// without clicks where a tap's delay wraps, on even and odd channels (whose
// windows are a quarter period later).
TEST (ShimmerBank, TransposesBySemitonesWithoutClicks)
{
    for (const auto& [semitones, ratio, channel] :
         {std::tuple{12.0f, 2.0, 0}, {-12.0f, 0.5, 0}, {7.0f, 1.4983, 0}, {12.0f, 2.0, 1}, {-12.0f, 0.5, 1}})
    {
        auto head = makeHead (semitones);
        const double input = 440.0;
        const auto output = transposeSine (head, input, 96000, channel);

        const double shifted = peakAmplitudeNear (output, input * ratio);
        EXPECT_GT (shifted, 0.2) << semitones << " channel " << channel;
        EXPECT_GT (shifted, 10.0 * peakAmplitudeNear (output, input)) << semitones << " channel " << channel;

        // A jump of a tap at full weight would step by a good part of the
        // amplitude; the transposed sine moves by at most 2 pi f / fs of it.
        float largestStep = 0.0f, peak = 0.0f;

        for (size_t n = 1; n < output.size(); ++n)
        {
            largestStep = std::max (largestStep, std::abs (output[n] - output[n - 1]));
            peak = std::max (peak, std::abs (output[n]));
        }

        EXPECT_LT (largestStep, 1.2 * (2.0 * M_PI * input * ratio / sampleRate) * peak)
            << semitones << " channel " << channel;
    }
}

TEST (ShimmerBank, SameSeedSameOutputOtherSeedOtherDrift)
{
    auto first = makeHead (0.0f);
    auto second = makeHead (0.0f);
    auto other = makeHead (0.0f, 2, 0.0f, 0x2468ACE0u);

    const auto a = transposeSine (first, 300.0, 48000);
    const auto b = transposeSine (second, 300.0, 48000);
    const auto c = transposeSine (other, 300.0, 48000);

    EXPECT_EQ (a, b);
    EXPECT_NE (a, c);
}

TEST (ShimmerBank, ChannelsWithoutMemoryPassThrough)
{
    auto head = makeHead (12.0f, 1);

    EXPECT_EQ (head.process (1, 0.25f), 0.25f);
    EXPECT_EQ (head.process (5, -3.0f), -3.0f);
}

// Odd channels read a quarter period later, so left and right differ.
TEST (ShimmerBank, OddChannelsCrossfadeAtOtherPoints)
{
    auto head = makeHead (12.0f);
    double difference = 0.0;

    for (int n = 0; n < 48000; ++n)
    {
        const auto x = 0.5f * std::sin (2.0f * pi * 0.01f * (float)n);
        difference += std::abs (head.process (0, x) - head.process (1, x));
        head.advance();
    }

    EXPECT_GT (difference, 100.0);
}

// Each head reads only its own memory: a signal into one line stays in that line.
TEST (ShimmerBank, HeadsKeepToTheirOwnLines)
{
    UniformBank uniform (12.0f, 2, 0.3f, 0x13579BDFu);
    auto& bank = uniform.bank;

    for (int n = 0; n < 20000; ++n)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            float in[ShimmerBank::numHeads]{};
            in[3] = 0.5f * std::sin (2.0f * pi * 0.01f * (float)n);
            const auto out = bank.process (channel, Lanes::load (in));

            for (int h = 0; h < ShimmerBank::numHeads; ++h)
            {
                if (h != 3)
                {
                    ASSERT_EQ (out[h], 0.0f) << "head " << h << " sample " << n;
                }
            }
        }

        bank.advance();
    }
}

// While the heads are out of the loop the engine moves them on with one skip
// instead of a step per sample: afterwards they must read as if they had stepped.
TEST (ShimmerBank, SkippingGivesWhatAdvancingGives)
{
    // Across the drifts' update every 64th position and the memory's wrap (350 ms).
    for (const int skipped : {1, 63, 64, 65, 1000, 17000, 40000})
    {
        auto stepped = makeHead (7.0f, 2, 0.6f);
        auto skipping = makeHead (7.0f, 2, 0.6f);
        const auto feed = [] (UniformBank& head, int n)
        {
            const auto x = 0.5f * std::sin (2.0f * pi * 0.013f * (float)n);
            const float even = head.process (0, x);
            const float odd = head.process (1, x);
            head.advance();
            return std::pair (even, odd);
        };

        for (int n = 0; n < 3000; ++n)
            ASSERT_EQ (feed (stepped, n), feed (skipping, n));

        for (int n = 0; n < skipped; ++n)
            stepped.advance();

        skipping.bank.skip (skipped);

        for (int n = 0; n < 20000; ++n)
            ASSERT_EQ (feed (stepped, n), feed (skipping, n))
                << "after skipping " << skipped << ", sample " << n;
    }
}
