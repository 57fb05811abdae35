// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/FdnDelayLines.h"
#include "helpers/MovingDelays.h"

namespace
{
/** Lines whose last writes form a ramp of step 1 ending at the write
    position (line i ramps from 100 i), so that a cubic read at delay d must
    return exactly the ramp's end minus d.
*/
struct RampLines
{
    RampLines (int length, int writesBeforeRamp)
    {
        lines.prepare (length, 2);

        for (int i = 0; i < writesBeforeRamp; ++i)
            lines.advance();

        for (int i = 0; i < rampLength; ++i)
        {
            lines.write (0, (float)i + 100.0f * toFloats (laneIndicesOf (Lanes{})));
            lines.advance();
        }
    }

    static constexpr int rampLength = 64;
    FdnDelayLines lines;
};
} // namespace

TEST (FdnDelayLines, FractionalReadsKeepTheirPrecisionDeepIntoALongMemory)
{
    // 30 s at 48 kHz: near the end of the memory a float write index has only
    // three fractional bits left, which must not quantise the read position.
    const int length = 30 * 48000;
    const float delays[]{1.0f, 3.3f, 10.0625f, 20.71f, 40.999f, 7.5f, 2.25f, 33.0f};

    for (int writesBeforeRamp : {0, 1000, length / 2, length - 2 * RampLines::rampLength, length - 10})
    {
        RampLines ramp (length, writesBeforeRamp);
        const auto read = ramp.lines.readCubic (0, Lanes::load (delays));

        for (int i = 0; i < Lanes::size; ++i)
        {
            // The sample line i wrote d samples ago holds 100 i + rampLength - d.
            const float expected = 100.0f * (float)i + (float)RampLines::rampLength - delays[i];
            EXPECT_NEAR (read[i], expected, 1.0e-4f)
                << "line " << i << " delay " << delays[i] << " after " << writesBeforeRamp << " writes";
        }
    }
}

TEST (FdnDelayLines, ReadingForTheNextSampleEqualsReadingAfterTheWrite)
{
    // Reads one frame ahead, before this sample's write, see what the same
    // delays see once the frame is written and the lines have moved on.
    RampLines ramp (500, 480);
    const float delays[]{3.01f, 4.0f, 5.5f, 9.25f, 17.0f, 3.5f, 60.2f, 12.75f};
    const auto ahead = ramp.lines.readCubic (0, Lanes::load (delays), 1);
    FdnDelayLines::CubicTaps<Lanes> taps;
    const auto aheadFollowing = ramp.lines.readCubicFollowing (0, Lanes::load (delays), 1, taps);

    ramp.lines.write (0, Lanes (-1000.0f));
    ramp.lines.advance();
    const auto after = ramp.lines.readCubic (0, Lanes::load (delays));

    for (int i = 0; i < Lanes::size; ++i)
    {
        EXPECT_EQ (ahead[i], after[i]) << "line " << i;
        EXPECT_EQ (aheadFollowing[i], after[i]) << "line " << i;
    }
}

TEST (FdnDelayLines, FollowingReadsEqualFreshReads)
{
    // A reader that keeps its frames from call to call reads what a fresh
    // read does, whether its lines' reads stay, move on by one frame or two,
    // or jump.
    FdnDelayLines lines;
    lines.prepare (3000, 2);
    FdnDelayLines::CubicTaps<Lanes> taps;

    for (int n = 0; n < 6000; ++n)
    {
        const auto x = toFloats (laneIndicesOf (Lanes{})) * 0.01f + (float)std::sin (0.001 * n * n);
        float delays[Lanes::size];

        for (int i = 0; i < Lanes::size; ++i)
            delays[i] = movingDelay (n, i, 350.0f);

        const auto fresh = lines.readCubic (0, Lanes::load (delays), 1);
        const auto following = lines.readCubicFollowing (0, Lanes::load (delays), 1, taps);

        for (int i = 0; i < Lanes::size; ++i)
            ASSERT_EQ (bitsOf (following[i]), bitsOf (fresh[i])) << "sample " << n << " line " << i;

        lines.write (0, x);
        lines.advance();
    }
}

TEST (FdnDelayLines, ReadsClampToTheMemoryAndShortLinesAreSilent)
{
    RampLines ramp (1000, 0);
    const auto atLeastOne = ramp.lines.readCubic (0, Lanes (0.25f));
    EXPECT_NEAR (atLeastOne[0], (float)RampLines::rampLength - 1.0f, 1.0e-5f);
    EXPECT_EQ (ramp.lines.readCubic (5, Lanes (3.0f))[0], 0.0f); // no such channel

    FdnDelayLines tiny;
    tiny.prepare (3, 2);
    tiny.write (0, Lanes (1.0f));
    EXPECT_EQ (tiny.readCubic (0, Lanes (1.0f))[0], 0.0f);
}
