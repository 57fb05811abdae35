#include <gtest/gtest.h>

#include "engine/FdnDelayLine.h"

namespace
{
/** A line whose last writes form a ramp of step 1 ending at the write position,
    so that a cubic read at delay d must return exactly (ramp end - d).
*/
struct RampLine
{
    RampLine (int length, int writesBeforeRamp)
    {
        line.prepare (length, 2);

        for (int i = 0; i < writesBeforeRamp; ++i)
            line.advance();

        for (int i = 0; i < rampLength; ++i)
        {
            line.write (0, (float)i);
            line.advance();
        }
    }

    static constexpr int rampLength = 64;
    FdnDelayLine line;
};
} // namespace

TEST (FdnDelayLine, FractionalReadsKeepTheirPrecisionDeepIntoALongLine)
{
    // 30 s at 48 kHz: near the end of the memory a float write index has only
    // three fractional bits left, which must not quantise the read position.
    const int length = 30 * 48000;

    for (int writesBeforeRamp : {0, 1000, length / 2, length - 2 * RampLine::rampLength, length - 10})
    {
        RampLine ramp (length, writesBeforeRamp);

        for (float delay : {1.0f, 3.3f, 10.0625f, 20.71f, 40.999f})
        {
            // The sample written d samples ago holds rampLength - d.
            const float expected = (float)RampLine::rampLength - delay;
            EXPECT_NEAR (ramp.line.readCubic (0, delay), expected, 1.0e-4f)
                << "delay " << delay << " after " << writesBeforeRamp << " writes";
        }
    }
}

TEST (FdnDelayLine, ReadsClampToTheMemoryAndShortLinesAreSilent)
{
    RampLine ramp (1000, 0);
    EXPECT_NEAR (ramp.line.readCubic (0, 0.25f), (float)RampLine::rampLength - 1.0f,
                 1.0e-5f);                           // at least 1 sample
    EXPECT_EQ (ramp.line.readCubic (5, 3.0f), 0.0f); // no such channel

    FdnDelayLine tiny;
    tiny.prepare (3, 2);
    tiny.write (0, 1.0f);
    EXPECT_EQ (tiny.readCubic (0, 1.0f), 0.0f);
}
