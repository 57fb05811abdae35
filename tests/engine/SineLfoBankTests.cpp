// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "engine/EngineTables.h"
#include "engine/SineLfoBank.h"

namespace
{
TEST (SineLfoBank, EachLfoRunsAtItsRateWithinUnitAmplitude)
{
    // Ten seconds at 48 kHz: each line's LFO starts at sin (0) = 0, crosses
    // zero upwards once per cycle and sweeps the whole range -1 .. 1.
    constexpr int numSamples = 10 * 48000;
    const auto& rates = EngineTables::lineLfoRatesHz;
    SineLfoBank bank;
    bank.prepare (48000.0, rates.data());

    auto previous = bank.next<Lanes>();
    auto lowest = previous, highest = previous;
    int upwardCrossings[SineLfoBank::numLfos]{};

    for (int i = 0; i < SineLfoBank::numLfos; ++i)
        EXPECT_EQ (previous[i], 0.0f);

    for (int n = 1; n < numSamples; ++n)
    {
        const auto value = bank.next<Lanes>();

        for (int i = 0; i < SineLfoBank::numLfos; ++i)
            upwardCrossings[i] += previous[i] < 0.0f && value[i] >= 0.0f ? 1 : 0;

        lowest = minimum (lowest, value);
        highest = maximum (highest, value);
        previous = value;
    }

    for (int i = 0; i < SineLfoBank::numLfos; ++i)
    {
        const float rateHz = rates[(size_t)i];
        EXPECT_NEAR (upwardCrossings[i], std::floor (rateHz * 10.0f), 1.0) << "rate " << rateHz;
        EXPECT_GE (lowest[i], -1.0f) << "rate " << rateHz;
        EXPECT_LE (highest[i], 1.0f) << "rate " << rateHz;
        EXPECT_GT (highest[i], 0.9999f) << "rate " << rateHz;
        EXPECT_LT (lowest[i], -0.9999f) << "rate " << rateHz;
    }
}

TEST (SineLfoBank, WithoutASampleRateOrARateStandsStill)
{
    const float rates[SineLfoBank::numLfos]{0.5f, 0.0f, -1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    SineLfoBank noRate, someRates;
    noRate.prepare (0.0, rates);
    someRates.prepare (48000.0, rates);

    for (int n = 0; n < 100; ++n)
    {
        const auto still = noRate.next<Lanes>();
        const auto some = someRates.next<Lanes>();

        for (int i = 0; i < SineLfoBank::numLfos; ++i)
            ASSERT_EQ (still[i], 0.0f);

        ASSERT_EQ (some[1], 0.0f);
        ASSERT_EQ (some[2], 0.0f);
    }
}
} // namespace
