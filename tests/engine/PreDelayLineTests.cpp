// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "engine/PreDelayLine.h"
#include "helpers/Stretches.h"

namespace
{
constexpr double sampleRate = 48000.0;

/** One sample of channel pair 0, in place, at this sample's position, and the line moves on. */
void processSample (PreDelayLine& line, float& even, float& odd)
{
    line.processPair (0, even, odd, line.readPosition());
    line.advance();
}

/** Feeds the ramp start, start + 1, ... so that each output sample tells the delay it was read at. */
std::vector<float> delaysOfARamp (PreDelayLine& line, int start, int numSamples)
{
    std::vector<float> delays;

    for (int n = start; n < start + numSamples; ++n)
    {
        float even = (float)n, odd = -(float)n;
        processSample (line, even, odd);
        delays.push_back ((float)n - even);
        EXPECT_EQ (odd, -even);
    }

    return delays;
}

TEST (PreDelayLine, AtZeroPassesTheInputThrough)
{
    PreDelayLine line;
    line.prepare (sampleRate, 250.0f, 2);
    line.setTarget (0.0f, true);

    for (int n = 0; n < 1000; ++n)
    {
        const float x = std::sin ((float)n * 0.1f);
        float even = x, odd = 0.5f * x;
        processSample (line, even, odd);
        ASSERT_EQ (even, x) << "sample " << n;
        ASSERT_EQ (odd, 0.5f * x) << "sample " << n;
    }
}

TEST (PreDelayLine, DelaysByTheTargetInMilliseconds)
{
    PreDelayLine line;
    line.prepare (sampleRate, 250.0f, 2);
    line.setTarget (10.0f, true);
    const auto delays = delaysOfARamp (line, 0, 2000);

    for (int n = 480; n < 2000; ++n)
        ASSERT_FLOAT_EQ (delays[(size_t)n], 480.0f) << "sample " << n;
}

TEST (PreDelayLine, GlidesToANewDelayWithA25msTimeConstant)
{
    PreDelayLine line;
    line.prepare (sampleRate, 250.0f, 2);
    line.setTarget (100.0f, true);
    delaysOfARamp (line, 0, 5000); // fill the memory at the old delay

    line.setTarget (50.0f, false);
    const auto delays = delaysOfARamp (line, 5000, 10000);

    // 100 ms -> 50 ms is 4800 -> 2400 samples; one time constant (1200 samples) covers 63 %.
    const auto delayAt = [&] (int n) { return delays[(size_t)n]; };
    EXPECT_NEAR (delayAt (0), 4800.0f, 1.0f);
    EXPECT_NEAR (delayAt (1200), 4800.0f - 2400.0f * 0.632f, 15.0f);
    EXPECT_NEAR (delayAt (9999), 2400.0f, 1.0f);

    // A glide, not a jump: the delay moves by less than 2.1 samples per sample.
    for (int n = 1; n < 10000; ++n)
        ASSERT_LT (std::abs (delayAt (n) - delayAt (n - 1)), 2.1f) << "sample " << n;
}

TEST (PreDelayLine, ClampsTheTargetTo250ms)
{
    PreDelayLine line;
    line.prepare (sampleRate, 250.0f, 2);
    line.setTarget (1000.0f, true);
    const auto delays = delaysOfARamp (line, 0, 13000);
    EXPECT_FLOAT_EQ (delays.back(), 12000.0f);
}

TEST (PreDelayLine, StretchesMatchSampleBySampleProcessing)
{
    // Two channel pairs; the delay jumps, glides through short delays (where
    // a stretch's reads would reach its own samples) and down to 0.
    PreDelayLine byStretches, bySamples;

    for (auto* line : {&byStretches, &bySamples})
        line->prepare (sampleRate, 250.0f, 4);

    const float targetsMs[]{0.0f, 3.0f, 0.1f, 40.0f, 0.02f, 250.0f, 0.5f};
    testing_helpers::expectStretchesMatchSamples (
        4, 30000, 32,
        [&] (float* const* channels, int numSamples)
        { byStretches.processStretch<Lanes> (channels, 4, numSamples); },
        [&] (float* const* channels, int i)
        {
            const auto position = bySamples.readPosition();
            bySamples.processPair (0, channels[0][i], channels[1][i], position);
            bySamples.processPair (1, channels[2][i], channels[3][i], position);
            bySamples.advance();
        },
        [&] (int stretch)
        {
            if (stretch % 60 == 0)
                for (auto* line : {&byStretches, &bySamples})
                    line->setTarget (targetsMs[(stretch / 60) % 7], stretch % 120 == 0);
        });
}
} // namespace
