// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <vector>

#include "DspHelpers.h"
#include "Lanes.h"

/** Where a fractional delay lands in a circular memory: the frame at or
    before the read point (0 .. length - 1) and the fraction towards the next,
    for one delay (float) or eight (lanes).
*/
template <typename Value>
struct DelayReadPosition
{
    decltype (truncateToInts (Value{})) index;
    Value fraction;
};

/** The read position delay frames behind writePos (one position, or one
    per lane) in a memory of length frames. The delay must already be clamped into the memory (0 .. length -
   1): then the index wraps at most once and never leaves 0 .. length - 1.

    The delay is split into whole frames and a fraction before it meets the
    write position. Subtracting it whole from a write index near the end of a
    long memory would round the fraction to a coarse step, heard as grit on
    every modulated read; this way the fraction keeps its full precision.
*/
template <typename Value, typename WritePosition>
forcedinline DelayReadPosition<Value> delayReadPosition (const WritePosition& writePos, int length,
                                                         const Value& delay) noexcept
{
    // A fractional delay reads between the frame ceil (delay) back and the
    // next, ceil (delay) - delay after the first: exactly 1 minus the
    // delay's fraction, or 0 for a whole delay.
    const Value framesBack = roundUp (delay);
    auto index = writePos - truncateToInts (framesBack);
    index = index + select (index < 0, length, 0);
    return {index, framesBack - delay};
}

/** The largest of the bits of numValues floats with their signs cleared (a
    NaN's included): the largest magnitude's bits. Vectorised, with AVX2 where the
    processor has it (DelayMemory.cpp).
*/
uint32_t largestMagnitudeBits (const float* values, int numValues) noexcept;

/** After a single-sample write at position into numRows rows (written is
    the first row's sample, the others rowStride apart), the guard copies of
    rows of length frames with framesAfterEnd frames copied after the end:
    the first frames again after the end, the last before the start.
*/
void copyGuardsAcrossRows (float* written, int rowStride, int numRows, int position, int length,
                           int framesAfterEnd) noexcept;

/** The circular memory of a delay stage: rows of length frames that share
    one write position, moved on once per sample after every row is written.
    A frame holds what one sample of the stage writes: the two samples of a
    channel pair, or eight lanes for a stage that runs eight delays side by
    side. Each row carries guard copies of its last frame before its start and
    of its first frames after its end (two, or as many as a stage reads in one
    go), kept up to date by every write, so the interpolating reads never wrap
    an index. All rows live in one allocation.
*/
template <int frameSize, int framesAfterEnd = 2>
class DelayMemory
{
public:
    static_assert (frameSize == 1 || frameSize == 2 || frameSize == 8);
    static_assert (framesAfterEnd >= 2);

    /** Allocates (or reuses) and clears the rows; the write position goes to 0.
        Not for the audio thread.
    */
    void prepare (int newLength, int newNumRows)
    {
        length = std::max (0, newLength);
        framesBetweenGuarded = std::max (0, length - 1 - framesAfterEnd);
        numRows = length > 0 ? std::max (0, newNumRows) : 0;

        // Rows start on 64-byte boundaries, so no frame of eight straddles a cache line.
        constexpr int alignmentFloats = 16;
        rowStride =
            ((length + numGuards) * frameSize + alignmentFloats - 1) / alignmentFloats * alignmentFloats;
        storage.assign ((size_t)(numRows * rowStride + alignmentFloats), 0.0f);
        const auto misalignment =
            (reinterpret_cast<uintptr_t> (storage.data()) / sizeof (float)) % alignmentFloats;
        firstRow = storage.data() + (alignmentFloats - misalignment) % alignmentFloats + frameSize;
        writePos = 0;
    }

    int getLength() const noexcept { return length; }
    int getNumRows() const noexcept { return numRows; }

    /** How far apart in memory the rows start, in floats. */
    int getRowStride() const noexcept { return rowStride; }

    /** Where the next frame of every row is stored, 0 .. length - 1. */
    int getWritePosition() const noexcept { return writePos; }

    /** Moves the shared write position on by one frame, back to 0 at the end. */
    void advance() noexcept
    {
        if (++writePos >= length)
            writePos = 0;
    }

    /** Moves the shared write position on by numFrames frames (at most length). */
    void advance (int numFrames) noexcept
    {
        writePos += numFrames;

        if (writePos >= length)
            writePos -= length;
    }

    /** Moves the write position on by any number of frames, as that many calls of advance() would. */
    void skip (int numFrames) noexcept
    {
        if (length > 0)
            advance (numFrames % length);
    }

    /** The largest magnitude in the frames of every row that the last numFrames
        moves of the write position passed (all frames if numFrames reaches length).
    */
    float peakOfLatestFrames (int numFrames) const noexcept
    {
        const int span = std::min (std::max (0, numFrames), length);
        const int start = writePos - span;
        float peak = 0.0f;

        for (int r = 0; r < numRows; ++r)
        {
            if (start >= 0)
            {
                peak = std::max (peak, peakOf (frame (r, start), span * frameSize));
            }
            else
            {
                peak = std::max (peak, peakOf (frame (r, 0), writePos * frameSize));
                peak = std::max (peak, peakOf (frame (r, start + length), -start * frameSize));
            }
        }

        return peak;
    }

    //==============================================================================
    // Frames: a channel pair's two samples, or eight lanes

    /** The frame at index (-1 .. length + framesAfterEnd - 1, guards included) of a row. */
    float* frame (int rowIndex, int index) noexcept
    {
        return firstRow + rowIndex * rowStride + index * frameSize;
    }

    const float* frame (int rowIndex, int index) const noexcept
    {
        return firstRow + rowIndex * rowStride + index * frameSize;
    }

    /** Lets fill write the frame at the write position of a row, then brings
        the guard copies up to date.
    */
    template <typename Fill>
    forcedinline void writeFrameWith (int rowIndex, Fill&& fill) noexcept
    {
        float* written = frame (rowIndex, writePos);
        fill (written);

        // Guards copy the first framesAfterEnd frames and the last one: one
        // unsigned comparison tells whether the position lies between them.
        if ((unsigned int)(writePos - framesAfterEnd) < (unsigned int)framesBetweenGuarded)
            return;

        if (writePos < framesAfterEnd)
            std::copy (written, written + frameSize, frame (rowIndex, writePos + length));

        if (writePos == length - 1)
            std::copy (written, written + frameSize, frame (rowIndex, -1));
    }

    /** Stores numFrames frames (numFrames * frameSize values) from the write
        position on, wrapping at the end, as that many writes and advances
        would, without moving the write position. numFrames is at most length.
    */
    void writeSpan (int rowIndex, const float* values, int numFrames) noexcept
    {
        // A few frames at a time: a loop, not a call to the library's copy.
        float* at = frame (rowIndex, 0);
        const int untilEnd = std::min (numFrames, length - writePos);

        for (int i = 0; i < untilEnd * frameSize; ++i)
            at[writePos * frameSize + i] = values[i];

        for (int i = untilEnd * frameSize; i < numFrames * frameSize; ++i)
            at[i - untilEnd * frameSize] = values[i];

        // Guard copies, wherever the span touched what they copy.
        if (writePos < framesAfterEnd || writePos + numFrames > length)
            std::copy (at, at + std::min (framesAfterEnd, length) * frameSize, at + length * frameSize);

        if (writePos + numFrames >= length)
            std::copy (at + (length - 1) * frameSize, at + length * frameSize, at - frameSize);
    }

    /** Stores values[r] as the single-sample frame at the write position of
        row firstRow + r, for numRowsWritten rows.
    */
    forcedinline void writeAcrossRows (int firstRowWritten, const float* values, int numRowsWritten) noexcept
    {
        static_assert (frameSize == 1);
        float* at = frame (firstRowWritten, writePos);

        for (int r = 0; r < numRowsWritten; ++r)
            at[r * rowStride] = values[r];

        // The rare guard copies out of line: the stores above keep nothing back for them.
        if ((unsigned int)(writePos - framesAfterEnd) >= (unsigned int)framesBetweenGuarded)
            copyGuardsAcrossRows (at, rowStride, numRowsWritten, writePos, length, framesAfterEnd);
    }

    /** Stores a two-sample frame at the write position of a row (frames of two). */
    forcedinline void writeFrame (int rowIndex, float first, float second) noexcept
    {
        static_assert (frameSize == 2);
        writeFrameWith (rowIndex,
                        [=] (float* written)
                        {
                            written[0] = first;
                            written[1] = second;
                        });
    }

    /** Stores eight lanes as the frame at the write position of a row
        (frames of eight); sixteen lanes of a channel pair as the frames of
        the row and the next.
    */
    template <typename LanesType>
    forcedinline void writeFrame (int rowIndex, const LanesType& values) noexcept
    {
        for (int c = 0; c < LanesType::numChannels; ++c)
            writeFrameWith (rowIndex + c,
                            [&values, c] (float* written) { values.storeChannel (c, written); });
    }

    /** Where reads delays frames (each 0 .. length - 1) behind the write
        position land: for one delay (float) or one per lane. A read for a
        later sample, made before this one's frame is written and the position
        moves on, counts from as many frames further (framesAhead, delays of
        more than framesAhead).
    */
    template <typename Value>
    forcedinline DelayReadPosition<Value> readPositions (const Value& delays,
                                                         int framesAhead = 0) const noexcept
    {
        return delayReadPosition (writePos + framesAhead, length, delays);
    }

    /** Lane i reads sample samplesInFrame[i] of the frame offset frames after frames[i]. */
    template <typename LanesType, typename IntsType>
    forcedinline LanesType gather (int rowIndex, const IntsType& frames, int offset,
                                   const IntsType& samplesInFrame) const noexcept
    {
        return LanesType::gather (frame (rowIndex, offset), frames * frameSize + samplesInFrame);
    }

    /** Linear interpolation between the frames at and after each lane's read
        position, lane i reading sample samplesInFrame[i] of its frames.
    */
    template <typename LanesType, typename IntsType>
    forcedinline LanesType readLinear (int rowIndex, const DelayReadPosition<LanesType>& position,
                                       const IntsType& samplesInFrame) const noexcept
    {
        const auto before = gather<LanesType> (rowIndex, position.index, 0, samplesInFrame);
        const auto after = gather<LanesType> (rowIndex, position.index, 1, samplesInFrame);
        return before + (after - before) * position.fraction;
    }

    /** Four-point cubic interpolation around each lane's read position, lane i
        reading sample samplesInFrame[i] of its frames.
    */
    template <typename LanesType, typename IntsType>
    forcedinline LanesType readCubic (int rowIndex, const DelayReadPosition<LanesType>& position,
                                      const IntsType& samplesInFrame) const noexcept
    {
        return cubicHermite (gather<LanesType> (rowIndex, position.index, -1, samplesInFrame),
                             gather<LanesType> (rowIndex, position.index, 0, samplesInFrame),
                             gather<LanesType> (rowIndex, position.index, 1, samplesInFrame),
                             gather<LanesType> (rowIndex, position.index, 2, samplesInFrame),
                             position.fraction);
    }

    /** In a memory of frames of eight, where lane i's sample lies from the
        start of its frame: sample i; for sixteen lanes of a channel pair,
        lanes 8 to 15 read the next row.
    */
    template <typename IntsType>
    forcedinline IntsType laneSamples (const IntsType& frames) const noexcept
    {
        const auto lanes = laneIndicesOf (frames);
        return (lanes & 7) + shiftRightLogical (lanes, 3) * rowStride;
    }

    /** The same reads in a memory of frames of eight, lane i reading sample i
        (of the next row for lanes 8 to 15).
    */
    template <typename LanesType>
    forcedinline LanesType readLinear (int rowIndex,
                                       const DelayReadPosition<LanesType>& position) const noexcept
    {
        return readLinear (rowIndex, position, laneSamples (position.index));
    }

    template <typename LanesType>
    forcedinline LanesType readCubic (int rowIndex,
                                      const DelayReadPosition<LanesType>& position) const noexcept
    {
        return readCubic (rowIndex, position, laneSamples (position.index));
    }

    /** Where kept readers start: far from anywhere a read can land, so that
        their first read loads every frame.
    */
    static constexpr int32_t noReadYet = -(1 << 30);

    /** The two frames of the last linear read in a memory of frames of eight,
        kept by its caller between reads.
    */
    template <typename LanesType>
    struct LinearTaps
    {
        using Ints = decltype (truncateToInts (LanesType{}));

        Ints index = Ints::broadcast (noReadYet); // where the last read landed
        LanesType before, after;
    };

    /** readLinear in a memory of frames of eight for a reader that moves on
        with the write position: a lane whose read position moved on by one
        frame since the last call takes that call's later frame as its
        earlier one, and a lane that stayed keeps it, so only the later frame
        is loaded, unless some lane jumped. The caller must make sure that no
        frame read in one call is written before the next.
    */
    template <typename LanesType>
    forcedinline LanesType readLinearFollowing (int rowIndex, const DelayReadPosition<LanesType>& position,
                                                LinearTaps<LanesType>& taps) const noexcept
    {
        using Ints = typename LinearTaps<LanesType>::Ints;
        // The index as a value of its own: copied from the position, it would go through memory.
        const auto index = position.index;
        const auto lanes = laneSamples (index);
        const auto step = index - taps.index;
        const auto stays = step == Ints::broadcast (0);
        taps.index = index;

        if (allLanes (stays | (step == Ints::broadcast (1))))
            taps.before = select (stays, taps.before, taps.after);
        else
            taps.before = gather<LanesType> (rowIndex, index, 0, lanes);

        taps.after = gather<LanesType> (rowIndex, index, 1, lanes);
        return taps.before + (taps.after - taps.before) * position.fraction;
    }

    /** The four frames of the last cubic read in a memory of frames of eight,
        and the frame after them, kept by its caller between reads. They lie
        side by side in a row of slots: moving them all on by one frame moves
        where they start instead of copying each, and only at the end of the
        row do they go back to its front.
    */
    template <typename LanesType>
    struct CubicTaps
    {
        using Ints = decltype (truncateToInts (LanesType{}));
        static constexpr int numFrames = 5;
        static constexpr int numSlots = 32;

        CubicTaps() = default;
        CubicTaps (const CubicTaps&) = delete; // frames points into the taps' own slots
        CubicTaps& operator= (const CubicTaps&) = delete;

        /** Frame k takes frame k + 1's value, for k = 0 .. 3; the last frame is left to be loaded. */
        forcedinline void moveOn() noexcept
        {
            if (frames < slots + (numSlots - numFrames))
            {
                ++frames;
                return;
            }

            for (int k = 0; k + 1 < numFrames; ++k)
                slots[k] = frames[k + 1];

            frames = slots;
        }

        Ints index = Ints::broadcast (noReadYet); // where the last read landed
        LanesType slots[numSlots];
        LanesType* frames = slots; // the four around the last read position, then the next
    };

    /** readCubic in a memory of frames of eight (and at least three guard
        frames after the end) for a reader that moves on with the write
        position. A lane whose read position moved on by one frame since the
        last call takes that call's last three frames and the one it loaded
        after them; a lane that stayed keeps its four frames, and one that
        moved on by two takes the last two, the one loaded after them and one
        more. Only a lane that jumped further, or wrapped, makes every lane
        load its four frames again. Each call loads the frame after its own
        four ahead, so that the load is under way long before the next call
        needs it. The caller must make sure that no frame read in one call,
        the one after its four included, is written before the next.
    */
    template <typename LanesType>
    forcedinline LanesType readCubicFollowing (int rowIndex, const DelayReadPosition<LanesType>& position,
                                               CubicTaps<LanesType>& taps) const noexcept
    {
        using Ints = typename CubicTaps<LanesType>::Ints;
        const auto lanes = laneSamples (position.index);
        const auto step = position.index - taps.index;
        taps.index = position.index;

        if (allLanesEqual (step, 1))
        {
            taps.moveOn();
        }
        else if (allLanes ((Ints::broadcast (-1) < step) & (step < Ints::broadcast (3))))
        {
            // The modulated delays move by less than a frame per sample: a
            // lane stays (0), moves on by one (1) or by two (2). Front to
            // back, each frame takes only ones from after it.
            const auto stays = step == Ints::broadcast (0);
            const auto skips = step == Ints::broadcast (2);
            const auto last = gather<LanesType> (rowIndex, position.index, 2, lanes);
            auto* f = taps.frames;

            for (int k = 0; k < 4; ++k)
                f[k] = select (stays, f[k], select (skips, k < 3 ? f[k + 2] : last, f[k + 1]));
        }
        else
        {
            auto* f = taps.frames;

            for (int k = 0; k < 4; ++k)
                f[k] = gather<LanesType> (rowIndex, position.index, k - 1, lanes);
        }

        static_assert (framesAfterEnd >= 3);
        auto* f = taps.frames;
        f[4] = gather<LanesType> (rowIndex, position.index, 3, lanes);
        return cubicHermite (f[0], f[1], f[2], f[3], position.fraction);
    }

private:
    static constexpr int numGuards = 1 + framesAfterEnd;

    /** The largest magnitude of numValues values; a NaN counts as none. */
    static float peakOf (const float* values, int numValues) noexcept
    {
        // Non-negative floats are ordered as their bits are; only a NaN lies above infinity's.
        constexpr uint32_t infinityBits = 0x7f800000u;
        const uint32_t largest = largestMagnitudeBits (values, numValues);

        if (largest <= infinityBits)
            return floatsFromBits ((int32_t)largest);

        float peak = 0.0f;

        for (int i = 0; i < numValues; ++i)
            peak = std::max (peak, std::abs (values[i]));

        return peak;
    }

    std::vector<float> storage;
    float* firstRow = nullptr;
    int rowStride = 0;
    int length = 0;
    int framesBetweenGuarded = 0; // frames no guard copies
    int numRows = 0;
    int writePos = 0;
};
