// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "engine/FastSine.h"

namespace
{
// Largest |fast - exact| over seeded random arguments in [-range, range]; the
// exact value is the double-precision sine of the float argument.
template <typename FastFunction, typename ExactFunction>
double maxAbsoluteError (FastFunction fast, ExactFunction exact, float range, uint32_t seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> argument (-range, range);
    double worst = 0.0;

    for (int n = 0; n < 1000000; ++n)
    {
        const float x = argument (generator);
        worst = std::max (worst, std::abs ((double)fast (x) - exact ((double)x)));
    }

    return worst;
}
} // namespace

// The oscillators use arguments up to about 6 pi (three times a phase below 2 pi).
TEST (FastSine, SineAndCosineWithinAnUlpOfOneOverSeveralTurns)
{
    constexpr uint32_t seed = 20261214;
    const double sineError = maxAbsoluteError (
        fastSin<float>, [] (double x) { return std::sin (x); }, 20.0f, seed);
    const double cosineError = maxAbsoluteError (
        fastCos<float>, [] (double x) { return std::cos (x); }, 20.0f, seed);

    // One ulp of values in [0.5, 1) is 5.96e-8, of 1 it is 1.19e-7.
    EXPECT_LT (sineError, 8.0e-8) << "seed " << seed;
    EXPECT_LT (cosineError, 8.0e-8) << "seed " << seed;
}

TEST (FastSine, ExactAtQuadrantPoints)
{
    constexpr float halfPi = 1.57079637f;

    EXPECT_EQ (fastSin (0.0f), 0.0f);
    EXPECT_EQ (fastCos (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (fastSin (halfPi), 1.0f);
    EXPECT_FLOAT_EQ (fastSin (-halfPi), -1.0f);
    EXPECT_FLOAT_EQ (fastCos (2.0f * halfPi), -1.0f);
    EXPECT_NEAR (fastSin (2.0f * halfPi), 0.0f, 1.0e-7f);
}

TEST (FastSine, CrossfadeWindowsAreSineAndAbsoluteCosineOfHalfACycle)
{
    double worstSine = 0.0, worstCosine = 0.0, worstPower = 0.0;

    for (int n = 0; n <= 1000000; ++n)
    {
        const float t = (float)n / 1000000.0f;
        const auto windows = crossfadeWindows (t);
        worstSine = std::max (worstSine, std::abs ((double)windows.sine - std::sin (M_PI * (double)t)));
        worstCosine = std::max (worstCosine,
                                std::abs ((double)windows.cosine - std::abs (std::cos (M_PI * (double)t))));
        worstPower = std::max (worstPower, std::abs ((double)windows.sine * windows.sine +
                                                     (double)windows.cosine * windows.cosine - 1.0));
    }

    // Below one ulp of 1 (1.19e-7); the squares sum to 1 (constant power).
    EXPECT_LT (worstSine, 1.19e-7);
    EXPECT_LT (worstCosine, 1.19e-7);
    EXPECT_LT (worstPower, 2.5e-7);
}

TEST (FastSine, EightLanesGiveExactlyTheSingleValues)
{
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> argument (-20.0f, 20.0f);

    for (int n = 0; n < 10000; ++n)
    {
        float x[Lanes::size];

        for (auto& value : x)
            value = argument (generator);

        const auto lanes = Lanes::load (x);
        const auto sine = fastSin (lanes), cosine = fastCos (lanes);
        const auto both = fastSinCos (lanes);
        const auto windows = crossfadeWindows (absolute (lanes) / 20.0f);

        for (int i = 0; i < Lanes::size; ++i)
        {
            ASSERT_EQ (bitsOf (sine[i]), bitsOf (fastSin (x[i]))) << x[i];
            ASSERT_EQ (bitsOf (cosine[i]), bitsOf (fastCos (x[i]))) << x[i];
            ASSERT_EQ (bitsOf (both.sine[i]), bitsOf (fastSin (x[i]))) << x[i];
            ASSERT_EQ (bitsOf (both.cosine[i]), bitsOf (fastCos (x[i]))) << x[i];
            ASSERT_EQ (bitsOf (windows.sine[i]), bitsOf (crossfadeWindows (std::abs (x[i]) / 20.0f).sine))
                << x[i];
        }
    }
}
