#include <gtest/gtest.h>

#include <cmath>

#include "engine/EngineTables.h"
#include "engine/SineLfo.h"

namespace
{
TEST (SineLfo, RunsAtItsRateWithinUnitAmplitude)
{
    // Ten seconds at 48 kHz: each line's LFO crosses zero upwards once per cycle,
    // starts at sin (0) = 0 and sweeps the whole range -1 .. 1.
    constexpr double sampleRate = 48000.0;
    constexpr int numSamples = 10 * 48000;

    for (const float rateHz : EngineTables::lineLfoRatesHz)
    {
        SineLfo lfo;
        lfo.prepare (sampleRate, rateHz);

        float previous = lfo.next();
        EXPECT_EQ (previous, 0.0f);
        float lowest = previous, highest = previous;
        int upwardCrossings = 0;

        for (int n = 1; n < numSamples; ++n)
        {
            const float value = lfo.next();
            upwardCrossings += previous < 0.0f && value >= 0.0f ? 1 : 0;
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
            previous = value;
        }

        EXPECT_NEAR (upwardCrossings, std::floor (rateHz * 10.0f), 1.0) << "rate " << rateHz;
        EXPECT_GE (lowest, -1.0f) << "rate " << rateHz;
        EXPECT_LE (highest, 1.0f) << "rate " << rateHz;
        EXPECT_GT (highest, 0.9999f) << "rate " << rateHz;
        EXPECT_LT (lowest, -0.9999f) << "rate " << rateHz;
    }
}

TEST (SineLfo, WithoutASampleRateStandsStill)
{
    SineLfo lfo;
    lfo.prepare (0.0, 0.5f);

    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (lfo.next(), 0.0f);
}
} // namespace
