// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/LoopSaturator.h"

namespace
{
constexpr double sampleRate = 48000.0;

LoopSaturator makeSaturator (float drive)
{
    LoopSaturator saturator;
    saturator.prepare (sampleRate);
    saturator.setDrive (drive, true);
    return saturator;
}

/** One sample of a channel's eight cells with this sample's constants. */
Lanes processLanes (LoopSaturator& saturator, int channel, const Lanes& x)
{
    return saturator.process (channel, x, saturator.sampleConstants<Lanes>());
}

/** RMS gain of the cells for a quiet sine after the filters have settled (cell 3). */
float measuredSmallSignalGain (float drive, float frequencyHz)
{
    auto saturator = makeSaturator (drive);
    double inputPower = 0.0, outputPower = 0.0;

    for (int n = 0; n < 48000; ++n)
    {
        const auto x = 0.001f * (float)std::sin (2.0 * M_PI * frequencyHz * n / sampleRate);
        const float y = processLanes (saturator, 0, Lanes (x))[3];

        if (n >= 24000)
        {
            inputPower += (double)x * x;
            outputPower += (double)y * y;
        }
    }

    return (float)std::sqrt (outputPower / inputPower);
}

/** Whether two sets of sample constants hold the same bits. */
bool sameConstants (const LoopSaturator::SampleConstants<Lanes>& a,
                    const LoopSaturator::SampleConstants<Lanes>& b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

/** Whether a tick of a saturator that glided ahead changed what a tick of
    one gliding sample by sample changed, and left the same law and constants.
*/
testing::AssertionResult sameTick (const LoopSaturator& ahead, LoopSaturator::Changes changes,
                                   const LoopSaturator::SampleConstants<Lanes>& constants,
                                   const LoopSaturator& bySample, LoopSaturator::Changes expectedChanges)
{
    if (changes.law != expectedChanges.law || changes.walks != expectedChanges.walks)
        return testing::AssertionFailure() << "other changes";

    if (bitsOf (ahead.getLoopGainFactor()) != bitsOf (bySample.getLoopGainFactor()))
        return testing::AssertionFailure() << "other loop gain factor";

    if (!sameConstants (constants, bySample.sampleConstants<Lanes>()))
        return testing::AssertionFailure() << "other constants";

    return testing::AssertionSuccess();
}

/** Two saturators from a drive of 0.2 through the same drive targets, the
    first gliding ahead in stretches whose lengths step on by lengthStep
    (wrapping at maxStretch), for samplesPerTarget samples or a stretch more
    per target, and ticking with tick() or, within its stretches only,
    tickAhead(); the second ticks sample by sample. Every tick must change
    what the second's changes and leave the same law and constants; then
    alsoCheck (ahead, bySample, constants, n) checks sample n further.
*/
template <typename AlsoCheck>
void glideInStretchesThroughTargets (int lengthStep, int samplesPerTarget, bool ticksAhead,
                                     AlsoCheck&& alsoCheck)
{
    auto ahead = makeSaturator (0.2f);
    auto bySample = makeSaturator (0.2f);
    auto constants = ahead.sampleConstants<Lanes>();
    int stretchLength = 1;
    int n = 0;

    for (const float target : {1.2f, 0.3f, 0.75f, 0.75f, 1.05f, 0.0f})
    {
        ahead.setDrive (target, false);
        bySample.setDrive (target, false);

        for (const int end = n + samplesPerTarget; n < end; n += stretchLength)
        {
            stretchLength = stretchLength % LoopSaturator::maxStretch + lengthStep;
            ahead.glideAhead<Lanes> (stretchLength);

            for (int i = 0; i < stretchLength; ++i)
            {
                const auto changes = ticksAhead ? ahead.tickAhead() : ahead.tick();
                const auto expectedChanges = bySample.tick();
                ahead.updateSampleConstants (constants, changes);

                ASSERT_TRUE (sameTick (ahead, changes, constants, bySample, expectedChanges))
                    << "target " << target << " sample " << n + i;

                alsoCheck (ahead, bySample, constants, n + i);

                if (testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

struct DrivePoint
{
    float drive, preGain, loopGainFactor, smallSignalGain;
};

class DriveLawPoints : public testing::TestWithParam<DrivePoint>
{
};
} // namespace

TEST_P (DriveLawPoints, GainsAndLoopFactorFollowTheLaw)
{
    const auto point = GetParam();
    const auto law = LoopSaturator::evaluateDriveLaw (point.drive);

    EXPECT_NEAR (law.preGain, point.preGain, 1.0e-5f);
    EXPECT_NEAR (law.loopGainFactor, point.loopGainFactor, 1.0e-4f);
    EXPECT_NEAR (law.preGain * law.postGain, point.smallSignalGain, 0.006f);

    // Measured through a cell at 500 Hz the emphasis and body blend add up to 7 %.
    const float measured = measuredSmallSignalGain (point.drive, 500.0f);
    EXPECT_GE (measured, 0.99f * point.smallSignalGain);
    EXPECT_LE (measured, 1.08f * point.smallSignalGain);
}

INSTANTIATE_TEST_SUITE_P (
    LoopSaturator, DriveLawPoints,
    testing::Values (DrivePoint{0.0f, 1.0f, 0.0f, 1.0f}, DrivePoint{0.25f, 1.0f, 0.637280f, 1.0f},
                     DrivePoint{0.5f, 1.0f, 1.0f, 1.0f}, DrivePoint{0.6f, 1.28f, 1.007f, 1.255f},
                     DrivePoint{0.8f, 1.84f, 1.021f, 1.502f}, DrivePoint{1.0f, 2.4f, 1.035f, 1.407f},
                     DrivePoint{1.2f, 4.6f, 1.3f, 2.376f}));

TEST (LoopSaturator, DriveLawIsContinuousAtItsJoints)
{
    for (const float joint : {0.5f, 1.0f})
    {
        const auto below = LoopSaturator::evaluateDriveLaw (joint);
        const auto above = LoopSaturator::evaluateDriveLaw (std::nextafter (joint, 2.0f));

        EXPECT_NEAR (below.preGain, above.preGain, 1.0e-5f) << joint;
        EXPECT_NEAR (below.postGain, above.postGain, 1.0e-5f) << joint;
        EXPECT_NEAR (below.emphasis, above.emphasis, 1.0e-5f) << joint;
        EXPECT_NEAR (below.body, above.body, 1.0e-5f) << joint;
        EXPECT_NEAR (below.sagAmount, above.sagAmount, 1.0e-5f) << joint;
        EXPECT_NEAR (below.loopGainFactor, above.loopGainFactor, 1.0e-5f) << joint;
    }
}

TEST (LoopSaturator, DriveGlidesOverTwentyMilliseconds)
{
    auto saturator = makeSaturator (0.5f);
    saturator.setDrive (1.2f, false);
    EXPECT_FLOAT_EQ (saturator.getLoopGainFactor(), 1.0f);

    saturator.tick();
    EXPECT_GT (saturator.getLoopGainFactor(), 1.0f);
    EXPECT_LT (saturator.getLoopGainFactor(), 1.01f);

    for (int n = 0; n < 48000; ++n)
        saturator.tick();

    // Float rounding stalls the glide a few 1e-5 short of its target: there it has ended.
    EXPECT_NEAR (saturator.getLoopGainFactor(), 1.3f, 1.0e-4f);
    EXPECT_FALSE (saturator.driveGlides());
    EXPECT_FALSE (saturator.tick().law);
}

TEST (LoopSaturator, GlidingAheadGivesEachTickTheLawOfGlidingSampleBySample)
{
    // Stretches of varied lengths while the drive glides across both joints
    // of the law (0.5, where the power law begins, and 1): the laws taken
    // ahead, eight samples at a time, and the constants brought up to date
    // from tick to tick, are bit for bit those of gliding one sample at a time
    // (some stretches are longer than glideAhead runs: their last ticks glide
    // by themselves).
    glideInStretchesThroughTargets (7, 4000, false, [] (auto&&...) {});
}

TEST (LoopSaturator, TicksOfAStretchGlidedAheadAreTicksGlidingSampleBySample)
{
    // The sample loop's stretches are at most maxStretch long and take every
    // tick with tickAhead, which never steps the glide itself: glideAhead ran
    // it far enough. Laws, constants and output bit for bit those of tick().
    glideInStretchesThroughTargets (
        1, 3000, true,
        [] (LoopSaturator& ahead, LoopSaturator& bySample, const auto& constants, int n)
        {
            const auto x = Lanes (0.7f * std::sin (0.003f * (float)n));
            const auto y = ahead.process (0, x, constants);
            const auto expected = processLanes (bySample, 0, x);

            for (int k = 0; k < Lanes::size; ++k)
                ASSERT_EQ (bitsOf (y[k]), bitsOf (expected[k])) << "sample " << n << " lane " << k;
        });
}

TEST (LoopSaturator, AsymmetryTurnsOnWithTheFirstSampleOfEmphasis)
{
    // Without emphasis (FEEDBACK up to 0.5) the cells have no asymmetry and
    // answer a mirrored input with the mirrored output; from the first sample
    // whose drive law has the emphasis on they bend, whether the drive glides
    // sample by sample or ahead.
    for (const bool gliding : {false, true})
    {
        auto up = makeSaturator (0.3f);
        auto mirrored = makeSaturator (0.3f);
        auto bySample = makeSaturator (0.3f);
        bool bent = false;

        // Seven ticks first, so the emphasis turns on away from the walks'
        // update (every 16th tick), which would bring the asymmetry anyway.
        for (auto* saturator : {&up, &mirrored, &bySample})
        {
            for (int n = 0; n < 7; ++n)
                saturator->tick();

            saturator->setDrive (0.6f, false);
        }

        for (int n = 0; n < 4000; n += LoopSaturator::maxStretch)
        {
            if (gliding)
            {
                up.glideAhead<Lanes> (LoopSaturator::maxStretch);
                mirrored.glideAhead<Lanes> (LoopSaturator::maxStretch);
            }

            for (int i = 0; i < LoopSaturator::maxStretch; ++i)
            {
                up.tick();
                mirrored.tick();
                bySample.tick();

                const auto x = Lanes (0.4f * std::sin (0.01f * (float)(n + i)));
                const auto y = processLanes (up, 0, x);
                const auto yMirrored = processLanes (mirrored, 0, -x);

                for (int k = 0; k < Lanes::size; ++k)
                    bent = bent || y[k] != -yMirrored[k];

                const bool emphasisOn =
                    LoopSaturator::evaluateDriveLaw (bySample.getDrive()).emphasis > 1.0e-4f;
                ASSERT_EQ (bent, emphasisOn) << "gliding ahead " << gliding << " sample " << n + i;
            }
        }

        EXPECT_TRUE (bent);
    }
}

// Any finite input, however large, leaves the cell below 0.995 and finite.
TEST (LoopSaturator, OutputStaysBelowTheClipBoundForAnyInput)
{
    constexpr uint32_t seed = 7;
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> exponent (-3.0f, 38.0f);
    std::uniform_int_distribution<int> sign (0, 1);

    for (const float drive : {0.0f, 0.5f, 0.9f, 1.2f})
    {
        auto saturator = makeSaturator (drive);

        for (int n = 0; n < 5000; ++n)
        {
            saturator.tick();
            float x[Lanes::size];

            for (auto& value : x)
                value = std::min (std::pow (10.0f, exponent (generator)), std::numeric_limits<float>::max()) *
                        (sign (generator) ? 1.0f : -1.0f);

            const auto y = processLanes (saturator, n & 1, Lanes::load (x));

            for (int i = 0; i < Lanes::size; ++i)
            {
                ASSERT_TRUE (std::isfinite (y[i])) << "seed " << seed << " drive " << drive << " x " << x[i];
                ASSERT_LT (std::abs (y[i]), 0.995f) << "seed " << seed << " drive " << drive << " x " << x[i];
            }
        }
    }
}

// The anti-aliased saturator is the difference quotient of sqrt (1 + v^2);
// two equal inputs in a row give exactly v / sqrt (1 + v^2), without 0/0.
TEST (LoopSaturator, AdaaGivesTheStaticCurveForEqualInputs)
{
    for (const float v : {-40.0f, -1.5f, -0.25f, 0.0f, 1.0e-6f, 0.5f, 3.0f, 1000.0f})
    {
        float previousIn = 0.0f, previousRoot = 1.0f;
        LoopSaturator::antiAliasedSaturate (v, previousIn, previousRoot);
        const float y = LoopSaturator::antiAliasedSaturate (v, previousIn, previousRoot);

        EXPECT_EQ (y, v / std::sqrt (v * v + 1.0f)) << v;
    }

    // Distinct inputs: (F (v) - F (p)) / (v - p) with F (v) = sqrt (1 + v^2).
    for (const auto& [p, v] : {std::pair{0.0f, 1.0f}, {-2.0f, 3.0f}, {0.5f, 0.5001f}, {10.0f, -10.0f}})
    {
        float previousIn = p, previousRoot = std::sqrt (p * p + 1.0f);
        const float y = LoopSaturator::antiAliasedSaturate (v, previousIn, previousRoot);
        const double expected =
            (std::sqrt (1.0 + (double)v * v) - std::sqrt (1.0 + (double)p * p)) / ((double)v - p);

        EXPECT_NEAR (y, expected, 1.0e-6) << p << " -> " << v;
    }
}

// With the mono layout only channel 0 runs, so parity 1 must stay untouched.
TEST (LoopSaturator, ChannelParitiesKeepSeparateStates)
{
    constexpr uint32_t seed = 3;
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> signal (-1.0f, 1.0f);

    auto used = makeSaturator (1.2f);
    auto fresh = makeSaturator (1.2f);

    for (int n = 0; n < 4000; ++n)
        processLanes (used, (n & 1) * 2, Lanes (signal (generator)));

    for (int n = 0; n < 1000; ++n)
    {
        const auto x = Lanes (signal (generator));
        ASSERT_EQ (processLanes (used, 1, x)[n & 7], processLanes (fresh, 1, x)[n & 7])
            << "seed " << seed << " sample " << n;
    }
}

TEST (LoopSaturator, LoudTailSagsAndRecovers)
{
    auto saturator = makeSaturator (1.2f);

    const auto run = [&saturator] (int samples, float amplitude)
    {
        for (int n = 0; n < samples; ++n)
        {
            saturator.tick();
            const auto x = amplitude * (float)std::sin (2.0 * M_PI * 220.0 * n / sampleRate);

            for (int channel = 0; channel < 2; ++channel)
                processLanes (saturator, channel, Lanes (x));
        }
    };

    run (600, 2.0f);
    EXPECT_GT (saturator.getSagEnvelope(), 0.48f);

    run (48000, 0.0f);
    EXPECT_LT (saturator.getSagEnvelope(), 0.01f);
}

// The asymmetry bends both halves of a wave the same way: a DC offset that
// the blocker after the saturator takes out again, leaving the even harmonics.
TEST (LoopSaturator, DcBlockerRemovesTheDcOfTheAsymmetry)
{
    auto saturator = makeSaturator (1.0f);
    double sum[LoopSaturator::numCells]{}, power[LoopSaturator::numCells]{};
    std::vector<float> cell0;

    for (int n = 0; n < 96000; ++n)
    {
        saturator.tick();
        const auto x = 0.5f * (float)std::sin (2.0 * M_PI * 200.0 * n / sampleRate);
        const auto y = processLanes (saturator, 0, Lanes (x));

        if (n >= 48000)
        {
            for (int i = 0; i < LoopSaturator::numCells; ++i)
            {
                sum[i] += y[i];
                power[i] += (double)y[i] * y[i];
            }

            cell0.push_back (y[0]);
        }
    }

    for (int i = 0; i < LoopSaturator::numCells; ++i)
    {
        const double mean = sum[i] / 48000.0, rms = std::sqrt (power[i] / 48000.0);
        EXPECT_LT (std::abs (mean), 1.0e-3 * rms) << "cell " << i;
    }

    // The asymmetry is there to be removed: the second harmonic shows.
    const auto amplitudeOfHarmonic = [&cell0] (int harmonic)
    {
        double c = 0.0, s = 0.0;

        for (size_t n = 0; n < cell0.size(); ++n)
        {
            const double phase = 2.0 * M_PI * 200.0 * harmonic * (double)n / sampleRate;
            c += cell0[n] * std::cos (phase);
            s += cell0[n] * std::sin (phase);
        }

        return std::hypot (c, s);
    };

    EXPECT_GT (amplitudeOfHarmonic (2), 1.0e-3 * amplitudeOfHarmonic (1));
}
