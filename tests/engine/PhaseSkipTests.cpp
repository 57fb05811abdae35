// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/PhaseSkip.h"

namespace
{
/** Phases in [0, 1) that wrap both ways, as the shimmer heads' do. */
template <typename Value>
Value stepUnit (const Value& phase, const Value& increment) noexcept
{
    const Value moved = phase + increment;
    return select (moved < 0.0f, moved + 1.0f, wrapUnit (moved));
}

/** Phases in [0, 2 pi) that wrap upwards, as the oscillators' do. */
constexpr float twoPi = 6.283185307179586f;

template <typename Value>
Value stepCircle (const Value& phase, const Value& increment) noexcept
{
    const Value moved = phase + increment;
    return moved - select (moved >= twoPi, Value (twoPi), Value (0.0f));
}

struct PhaseCase
{
    const char* name;
    float high;
    float smallestIncrement, largestIncrement; // magnitudes; negative ones only where high is 1
    bool downwards;
};

class PhaseSkip : public ::testing::TestWithParam<PhaseCase>
{
};

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

TEST_P (PhaseSkip, GivesWhatSteppingGivesBitForBit)
{
    const auto& c = GetParam();
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto step = [high = c.high] (const auto& phase, const auto& increment)
    { return high == 1.0f ? stepUnit (phase, increment) : stepCircle (phase, increment); };

    for (int trial = 0; trial < 40; ++trial)
    {
        alignas (32) float phases[Lanes::size], increments[Lanes::size];

        for (int i = 0; i < Lanes::size; ++i)
        {
            // Some phases start at 0, just below the top, just above a power of two, or
            // above the top (as the tape's oscillators may, until their first wrap).
            const float starts[]{
                unit (random) * c.high,  0.0f,          std::nextafter (c.high, 0.0f), 0.5f, 0.25f,
                unit (random) * 1.0e-6f, 1.75f * c.high};
            phases[i] = starts[(size_t)(trial + i) % std::size (starts)];
            const float magnitude =
                c.smallestIncrement * std::pow (c.largestIncrement / c.smallestIncrement, unit (random));
            increments[i] = c.downwards && i % 2 == 0 ? -magnitude : magnitude;
        }

        const int numSteps = (trial % 5) * (trial % 7) * 997 + trial % 3;
        const auto increment = Lanes::load (increments);
        auto stepped = Lanes::load (phases);

        for (int n = 0; n < numSteps; ++n)
            stepped = step (stepped, increment);

        const auto skipped = skipPhases (Lanes::load (phases), increment, 0.0f, c.high, numSteps,
                                         [&] (const Lanes& phase) { return step (phase, increment); });

        for (int i = 0; i < Lanes::size; ++i)
        {
            ASSERT_TRUE (sameBits (skipped[i], stepped[i]))
                << "lane " << i << " after " << numSteps << " steps of " << increments[i] << " from "
                << phases[i] << ": " << skipped[i] << " instead of " << stepped[i];

            // One value alone gives the same.
            const float one = skipPhases (phases[i], increments[i], 0.0f, c.high, numSteps,
                                          [&] (float phase) { return step (phase, increments[i]); });
            ASSERT_TRUE (sameBits (one, stepped[i])) << "lane " << i << " alone";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Ranges, PhaseSkip,
                          ::testing::Values (PhaseCase{"slowOscillators", twoPi, 1.0e-6f, 1.0e-3f, false},
                                             PhaseCase{"fastOscillators", twoPi, 1.0e-3f, 0.5f, false},
                                             PhaseCase{"headsBothWays", 1.0f, 1.0e-5f, 1.0e-3f, true},
                                             PhaseCase{"tinySteps", 1.0f, 1.0e-9f, 1.0e-7f, true}),
                          [] (const testing::TestParamInfo<PhaseCase>& param)
                          { return std::string (param.param.name); });
} // namespace
