// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/AllpassDiffuserBank.h"
#include "helpers/MovingDelays.h"

namespace
{
struct DiffusionPoint
{
    // The diffusion setting, then the two coefficients expected from it.
    float diffusion, input, loop;
};

class DiffusionLaw : public ::testing::TestWithParam<DiffusionPoint>
{
};

TEST_P (DiffusionLaw, GivesTheCoefficientsAtItsStatedPoints)
{
    const auto point = GetParam();
    const auto coefficients = diffusionCoefficients (point.diffusion);
    EXPECT_NEAR (coefficients.input, point.input, 1.0e-6f) << "diffusion " << point.diffusion;
    EXPECT_NEAR (coefficients.loop, point.loop, 1.0e-6f) << "diffusion " << point.diffusion;
}

// The points lie on two straight lines that meet at 0.5. Below it, 0.25 gives half of 0.618 and
// half of 0.42; above it, 0.75 gives the midpoints, (0.618 + 0.82) / 2 = 0.719 and (0.42 + 0.618)
// / 2 = 0.519.
INSTANTIATE_TEST_SUITE_P (StatedPoints, DiffusionLaw,
                          ::testing::Values (DiffusionPoint{0.0f, 0.0f, 0.0f},
                                             DiffusionPoint{0.25f, 0.309f, 0.21f},
                                             DiffusionPoint{0.5f, 0.618f, 0.42f},
                                             DiffusionPoint{0.75f, 0.719f, 0.519f},
                                             DiffusionPoint{1.0f, 0.82f, 0.618f}));

using LaneValues = std::array<float, Lanes::size>;

/** Each diffuser's answer to an impulse (lane i with delay delaysSamples[i]), sample by sample. */
std::vector<LaneValues> impulseResponses (AllpassDiffuserBank& bank, int numSamples,
                                          const LaneValues& delaysSamples, float g)
{
    // Sized up front because store() writes straight into each array.
    std::vector<LaneValues> responses ((size_t)numSamples);

    for (int n = 0; n < numSamples; ++n)
    {
        // The impulse enters all lanes at sample 0 and silence follows, so lanes differ only
        // through their delays.
        const auto out =
            bank.process (0, Lanes (n == 0 ? 1.0f : 0.0f), Lanes::load (delaysSamples.data()), g);
        out.store (responses[(size_t)n].data());
        // Moves the bank on by one sample, and so must follow the process() call for that sample.
        bank.advance();
    }

    return responses;
}

// No two lanes share a delay, so a lane that read another's memory or delay would put its echo at
// the wrong sample.
constexpr LaneValues integerDelays{3.0f, 8.0f, 13.0f, 19.0f, 23.0f, 29.0f, 31.0f, 37.0f};

TEST (AllpassDiffuserBank, WithCoefficientZeroEachDiffuserIsAPlainDelayOfItsOwn)
{
    AllpassDiffuserBank bank;
    bank.prepare (100, 2);
    const auto responses = impulseResponses (bank, 100, integerDelays, 0.0f);

    // The comparison is exact: lane 0, with delay 3, must give 1 at sample 3 and 0 at the other
    // 99.
    for (size_t n = 0; n < responses.size(); ++n)
        for (size_t i = 0; i < integerDelays.size(); ++i)
            EXPECT_EQ (responses[n][i], (float)n == integerDelays[i] ? 1.0f : 0.0f)
                << "sample " << n << " diffuser " << i;
}

TEST (AllpassDiffuserBank, EachDiffuserKeepsTheEnergyOfAnImpulse)
{
    // An all-pass passes every frequency at unity gain, so the impulse
    // response carries the impulse's energy (integer delays avoid the
    // interpolation's high-frequency loss).
    for (const float g : {0.42f, 0.618f, 0.82f})
    {
        AllpassDiffuserBank bank;
        bank.prepare (64, 2);
        // The response shrinks by a factor g per trip through the delay. Even the slowest case, g
        // 0.82 with delay 37, makes about 540 trips in 20000 samples, so the energy cut off at the
        // end is negligible.
        const auto responses = impulseResponses (bank, 20000, integerDelays, g);

        for (size_t i = 0; i < integerDelays.size(); ++i)
        {
            double energy = 0.0;

            for (const auto& response : responses)
                energy += (double)response[i] * response[i];

            EXPECT_NEAR (energy, 1.0, 1.0e-4) << "g " << g << " diffuser " << i;
            // At sample 0 the delay line is still empty, so the output is the direct path alone:
            // the impulse times g, with a positive sign.
            EXPECT_FLOAT_EQ (responses[0][i], g) << "diffuser " << i;
        }
    }
}

TEST (AllpassDiffuserBank, ClampsDelaysIntoItsMemoryAndPassesChannelsWithoutOne)
{
    AllpassDiffuserBank longest, beyond;
    longest.prepare (50, 2);
    beyond.prepare (50, 2);
    LaneValues longestDelays, beyondDelays;
    longestDelays.fill (49.0f);
    beyondDelays.fill (1.0e6f);

    // A delay far beyond the 50 prepared samples must give exactly the same output as 49.
    EXPECT_EQ (impulseResponses (longest, 200, longestDelays, 0.5f),
               impulseResponses (beyond, 200, beyondDelays, 0.5f));

    AllpassDiffuserBank bank;
    bank.prepare (50, 2);
    // Two prepared channels are 0 and 1, so channel 2 has no memory and its input must come back
    // unchanged.
    EXPECT_EQ (bank.process (2, Lanes (0.25f), Lanes (10.0f), 0.5f)[3], 0.25f);

    AllpassDiffuserBank empty;
    // With no delay memory at all, the input must also come back unchanged.
    empty.prepare (0, 2);
    EXPECT_EQ (empty.process (0, Lanes (0.25f), Lanes (10.0f), 0.5f)[0], 0.25f);
}
TEST (AllpassDiffuserBank, KeepingTheLastReadsFramesChangesNoSample)
{
    // A caller that keeps the last read's frames gets every sample a fresh
    // read gives, whether the reads stay, move on, jump, or come so close to
    // the write position (the odd lanes glide down to 0) that nothing can be
    // kept.
    AllpassDiffuserBank fresh, keeping;
    fresh.prepare (1000, 2);
    keeping.prepare (1000, 2);
    // Lives outside the loop because it carries the frames of one read to the next; only the
    // keeping bank gets it.
    AllpassDiffuserBank::LinearTaps<Lanes> taps;

    for (int n = 0; n < 6000; ++n)
    {
        // The lane index adds a different offset per lane, and the sine's frequency changes with
        // n, so a stale or swapped frame would show in the output.
        const auto x = toFloats (laneIndicesOf (Lanes{})) * 0.01f + (float)std::sin (0.001 * n * n);
        float delays[Lanes::size];

        for (int i = 0; i < Lanes::size; ++i)
            delays[i] = movingDelay (n, i, 30.0f);

        const auto expected = fresh.process (0, x, Lanes::load (delays), 0.618f);
        const auto kept = keeping.process (0, x, Lanes::load (delays), 0.618f, &taps);

        // Compares bits, not values within a tolerance, and ASSERT stops at the first difference
        // instead of reporting thousands that follow from it.
        for (int i = 0; i < Lanes::size; ++i)
            ASSERT_EQ (bitsOf (kept[i]), bitsOf (expected[i])) << "sample " << n << " diffuser " << i;

        // Both banks must advance together, or their write positions would part and the comparison
        // would mean nothing.
        fresh.advance();
        keeping.advance();
    }
}
} // namespace
