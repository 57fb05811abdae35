// SPDX-License-Identifier: GPL-3.0-or-later
#include <limits>

#include <gtest/gtest.h>

#include "engine/DelayMemory.h"

namespace
{
/** The value lane i of the frame at position k holds: k^2 + i / 8. */
float storedValue (int position, int lane)
{
    return (float)(position * position) + (float)lane / 8.0f;
}

/** A memory of frames of eight whose row 0 holds storedValue at every
    position, written twice over so every guard copy has been written; the
    write position ends where it began.
*/
DelayMemory<8> squaresMemory (int length)
{
    DelayMemory<8> memory;
    memory.prepare (length, 1);

    for (int k = 0; k < 2 * length; ++k)
    {
        const int position = memory.getWritePosition();
        memory.writeFrame (0, (float)(position * position) + toFloats (laneIndicesOf (Lanes{})) / 8.0f);
        memory.advance();
    }

    return memory;
}
} // namespace

TEST (DelayMemory, WholeDelaysReadTheStoredFramesAcrossTheWrap)
{
    // Lane i reads (delay + i) % length frames back, so every lane crosses the wrap somewhere.
    constexpr int length = 8;
    auto memory = squaresMemory (length);

    for (int writePos = 0; writePos < length; ++writePos)
    {
        ASSERT_EQ (memory.getWritePosition(), writePos);

        for (int delay = 0; delay < length; ++delay)
        {
            const auto delays = toFloats ((delay + laneIndicesOf (Lanes{})) & (length - 1));
            const auto position = memory.readPositions (delays);
            const auto cubic = memory.readCubic (0, position);
            const auto linear = memory.readLinear (0, position);

            for (int i = 0; i < Lanes::size; ++i)
            {
                const float expected = storedValue ((writePos - (delay + i) % length + length) % length, i);
                EXPECT_EQ (cubic[i], expected) << writePos << " " << delay << " lane " << i;
                EXPECT_EQ (linear[i], expected) << writePos << " " << delay << " lane " << i;
            }
        }

        memory.advance();
    }
}

TEST (DelayMemory, FractionalReadsInterpolate)
{
    auto memory = squaresMemory (8);
    memory.advance (5);

    // 1.5 frames behind position 5 lies 3.5: the Catmull-Rom cubic reproduces
    // a parabola exactly, the linear read takes the chord.
    const auto position = memory.readPositions (Lanes (1.5f));
    EXPECT_FLOAT_EQ (memory.readCubic (0, position)[0], 3.5f * 3.5f);
    EXPECT_FLOAT_EQ (memory.readLinear (0, position)[2], 0.5f * (9.0f + 16.0f) + 2.0f / 8.0f);

    // A delay a hair above 0 at position 0 reads between the last frame and the newest.
    DelayMemory<8> shimmerSized;
    shimmerSized.prepare (16800, 1);
    shimmerSized.writeFrame (0, Lanes (1.0f));
    EXPECT_NEAR (shimmerSized.readCubic (0, shimmerSized.readPositions (Lanes (1.0e-6f)))[5], 1.0f, 1.0e-5f);
}

TEST (DelayMemory, SpansAndSingleWritesStoreAlike)
{
    // Frames of two written as spans that cross the end, against the same
    // frames written one at a time: every frame and guard copy agrees.
    constexpr int length = 13;
    DelayMemory<2> spans, singles;
    spans.prepare (length, 2);
    singles.prepare (length, 2);
    float values[2 * length];
    int written = 0;

    for (const int numFrames : {5, 9, 1, 13, 7, 4})
    {
        for (int k = 0; k < 2 * numFrames; ++k)
            values[k] = (float)(written * 2 + k);

        spans.writeSpan (1, values, numFrames);
        spans.advance (numFrames);

        for (int k = 0; k < numFrames; ++k)
        {
            singles.writeFrameWith (1, [&] (float* frame)
                                    { std::copy (values + 2 * k, values + 2 * k + 2, frame); });
            singles.advance();
        }

        written += numFrames;
        ASSERT_EQ (spans.getWritePosition(), singles.getWritePosition());

        for (int index = -1; index <= length + 1; ++index)
            for (int s = 0; s < 2; ++s)
                ASSERT_EQ (spans.frame (1, index)[s], singles.frame (1, index)[s])
                    << "frame " << index << " after " << written;
    }

    // Guard copies: the last frame before the start, the first two after the end.
    EXPECT_EQ (singles.frame (1, -1)[1], singles.frame (1, length - 1)[1]);
    EXPECT_EQ (singles.frame (1, length)[0], singles.frame (1, 0)[0]);
    EXPECT_EQ (singles.frame (1, length + 1)[0], singles.frame (1, 1)[0]);
}

TEST (DelayMemory, LargestMagnitudeBitsAtEveryLengthAndOffset)
{
    // One value louder than the rest at every place of every run, so the
    // vector loop, its four accumulators and the tail each meet it.
    float values[80];

    for (int offset = 0; offset < 8; ++offset)
    {
        for (int length = 0; length <= 72; ++length)
        {
            for (int loudest = 0; loudest < std::max (length, 1); ++loudest)
            {
                for (int k = 0; k < 80; ++k)
                    values[k] = (k % 3 == 0 ? -1.0f : 1.0f) * (float)(k % 7) * 1.0e-3f;

                const float loud = loudest % 2 == 0 ? -0.75f : 0.75f;

                if (length > 0)
                    values[offset + loudest] = loud;

                // Outside the run, and louder still: never seen.
                values[offset + length] = 2.0f;

                const auto bits = largestMagnitudeBits (values + offset, length);
                const float expected = length > 0 ? 0.75f : 0.0f;
                ASSERT_EQ (bits, (uint32_t)bitsOf (expected)) << offset << " " << length << " " << loudest;
            }
        }
    }
}

TEST (DelayMemory, PeakOfLatestFramesAcrossTheWrapIgnoresNaN)
{
    // A NaN never counts (the peak the float maxima gave); infinity, a
    // denormal and -0 do as what they are.
    constexpr int length = 40;
    DelayMemory<1> memory;
    memory.prepare (length, 2);
    const float quiet[2]{0.0f, -0.0f};

    for (int k = 0; k < length + 30; ++k)
    {
        memory.writeAcrossRows (0, quiet, 2);
        memory.advance();
    }

    // The write position stands at 30: the latest 35 frames wrap.
    const auto writeLatest = [&memory] (int framesBack, int row, float value)
    { *memory.frame (row, (memory.getWritePosition() - framesBack + length) % length) = value; };

    EXPECT_EQ (bitsOf (memory.peakOfLatestFrames (35)), 0);

    writeLatest (36, 1, 0.5f); // just before the span
    writeLatest (33, 1, std::numeric_limits<float>::quiet_NaN());
    writeLatest (2, 0, -1.0e-40f);
    EXPECT_EQ (memory.peakOfLatestFrames (35), 1.0e-40f);

    writeLatest (34, 0, -0.25f);
    EXPECT_EQ (memory.peakOfLatestFrames (35), 0.25f);
    EXPECT_EQ (memory.peakOfLatestFrames (36), 0.5f);

    writeLatest (1, 1, -std::numeric_limits<float>::infinity());
    EXPECT_EQ (memory.peakOfLatestFrames (35), std::numeric_limits<float>::infinity());
}
