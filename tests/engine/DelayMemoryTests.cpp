#include <gtest/gtest.h>

#include "engine/DelayMemory.h"

namespace
{
/** A memory of length samples whose row 0 holds k^2 at every position k, written twice over
    so every guard copy has been written; the write position ends where it began.
*/
DelayMemory squaresMemory (int length)
{
    DelayMemory memory;
    memory.prepare (length, 1);

    for (int k = 0; k < 2 * length; ++k)
    {
        const int position = memory.getWritePosition();
        memory.write (0, (float)(position * position));
        memory.advance();
    }

    return memory;
}
} // namespace

TEST (DelayMemory, WholeDelaysReadTheStoredSamplesAcrossTheWrap)
{
    constexpr int length = 8;
    auto memory = squaresMemory (length);

    for (int writePos = 0; writePos < length; ++writePos)
    {
        ASSERT_EQ (memory.getWritePosition(), writePos);

        for (int delay = 0; delay < length; ++delay)
        {
            const int stored = (writePos - delay + length) % length;
            const auto position = memory.readPosition ((float)delay);
            EXPECT_EQ (memory.readCubic (0, position), (float)(stored * stored)) << writePos << " " << delay;
            EXPECT_EQ (memory.readLinear (0, position), (float)(stored * stored)) << writePos << " " << delay;
        }

        memory.advance();
    }
}

TEST (DelayMemory, FractionalReadsInterpolate)
{
    auto memory = squaresMemory (8);
    for (int k = 0; k < 5; ++k)
        memory.advance();

    // 1.5 samples behind position 5 lies 3.5: the Catmull-Rom cubic reproduces
    // a parabola exactly, the linear read takes the chord.
    const auto position = memory.readPosition (1.5f);
    EXPECT_FLOAT_EQ (memory.readCubic (0, position), 3.5f * 3.5f);
    EXPECT_FLOAT_EQ (memory.readLinear (0, position), 0.5f * (9.0f + 16.0f));

    // A delay a hair above 0 at position 0 reads between the last sample and the newest.
    DelayMemory shimmerSized;
    shimmerSized.prepare (16800, 1);
    shimmerSized.write (0, 1.0f);
    EXPECT_NEAR (shimmerSized.readCubic (0, shimmerSized.readPosition (1.0e-6f)), 1.0f, 1.0e-5f);
}

TEST (DelayMemory, BanksShareTheirPosition)
{
    DelayMemory a, b;
    a.prepare (16, 2);
    b.prepare (16, 2);
    EXPECT_TRUE (a.sharesPositionWith (b));

    a.advance();
    EXPECT_FALSE (a.sharesPositionWith (b));

    b.advance();
    EXPECT_TRUE (a.sharesPositionWith (b));
}
