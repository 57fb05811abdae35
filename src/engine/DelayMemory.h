#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "DspHelpers.h"

/** Where a fractional delay lands in a circular memory: the sample index at
    or before the read point and the fraction towards the next sample.
*/
struct DelayReadPosition
{
    int index = 0;
    float fraction = 0.0f;
};

/** The read positions delays[i] behind writePos in memories of length samples
    that share one write position, with the arithmetic running across the
    memories in parallel. Every delay must already be clamped into the memory
    (0 .. length - 1): then the index wraps at most once and never leaves
    0 .. length - 1.

    The delay is split into whole samples and a fraction before it meets the
    write position. Subtracting it whole from a write index near the end of a
    long memory (over a million samples for the tank's 30 s lines) would round
    the fraction to steps of an eighth of a sample and more, which is heard as
    grit on every modulated read; this way the fraction keeps its full precision.
*/
template <size_t numDelays>
void delayReadPositions (int writePos, int length, const float* delays, int* index, float* fraction) noexcept
{
    for (size_t i = 0; i < numDelays; ++i)
    {
        const int wholeSamples = (int)delays[i];
        const float delayFraction = delays[i] - (float)wholeSamples;

        // A fractional delay reads between the sample one further back and the next.
        const bool between = delayFraction > 0.0f;
        int k = writePos - wholeSamples - (between ? 1 : 0);
        k += k < 0 ? length : 0;

        index[i] = k;
        fraction[i] = between ? 1.0f - delayFraction : 0.0f;
    }
}

/** The read position delaySamples (clamped into the memory) behind writePos in a memory of length samples. */
inline DelayReadPosition delayReadPosition (int writePos, float delaySamples, int length) noexcept
{
    DelayReadPosition position;
    delayReadPositions<1> (writePos, length, &delaySamples, &position.index, &position.fraction);
    return position;
}

/** The circular memory of a delay stage: rows of length samples (one per
    channel, or per channel and head) that share one write position, moved on
    once per sample after all rows are written. Each row carries guard copies
    of its last sample before its start and of its first two samples after its
    end, kept up to date by every write, so the interpolating reads never wrap
    an index.
*/
class DelayMemory
{
public:
    /** Allocates (or reuses) and clears the rows; the write position goes to 0.
        Not for the audio thread.
    */
    void prepare (int newLength, int newNumRows)
    {
        length = std::max (0, newLength);
        numRows = length > 0 ? std::max (0, newNumRows) : 0;
        buffer.setSize (numRows, length > 0 ? length + numGuards : 0, false, false, true);
        buffer.clear();
        rows = buffer.getArrayOfWritePointers();
        writePos = 0;
    }

    int getLength() const noexcept { return length; }
    int getNumRows() const noexcept { return numRows; }

    /** Where the next sample of every row is stored, 0 .. length - 1. */
    int getWritePosition() const noexcept { return writePos; }

    /** Whether another memory has the same length and write position, as the memories of a bank must. */
    bool sharesPositionWith (const DelayMemory& other) const noexcept
    {
        return length == other.length && writePos == other.writePos;
    }

    /** Moves the shared write position on by one sample, back to 0 at the end. */
    void advance() noexcept
    {
        if (++writePos >= length)
            writePos = 0;
    }

    /** A row's samples: index 0 .. length - 1, with the guards at -1, length and length + 1. */
    float* row (int index) noexcept { return rows[index] + 1; }
    const float* row (int index) const noexcept { return rows[index] + 1; }

    /** Stores x at the write position of a row, guard copies included. */
    void write (int rowIndex, float x) noexcept { writeGuarded (row (rowIndex), writePos, length, x); }

    /** Stores x at index of a row of length samples, guard copies included. */
    static void writeGuarded (float* row, int index, int length, float x) noexcept
    {
        row[index] = x;

        if (index < 2)
            row[index + length] = x;

        if (index == length - 1)
            row[-1] = x;
    }

    /** Where a read delaySamples (0 .. length - 1) behind the write position lands. */
    DelayReadPosition readPosition (float delaySamples) const noexcept
    {
        return delayReadPosition (writePos, delaySamples, length);
    }

    /** Linear interpolation between the samples at and after a read position, wrapping at the end. */
    float readLinear (int rowIndex, DelayReadPosition position) const noexcept
    {
        const float* at = row (rowIndex) + position.index;
        return at[0] + (at[1] - at[0]) * position.fraction;
    }

    /** Four-point cubic interpolation around a read position, wrapping at both ends. */
    float readCubic (int rowIndex, DelayReadPosition position) const noexcept
    {
        const float* at = row (rowIndex) + position.index;
        return cubicHermite (at[-1], at[0], at[1], at[2], position.fraction);
    }

private:
    static constexpr int numGuards = 3;

    juce::AudioBuffer<float> buffer;
    float* const* rows = nullptr;
    int length = 0;
    int numRows = 0;
    int writePos = 0;
};
