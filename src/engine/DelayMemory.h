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

/** The read positions of several memories at once, each delays[i] behind
    writePos[i] in a memory of lengths[i] samples, laid out so the arithmetic
    runs across the memories in parallel. Every delay must already be clamped
    into its memory: then p wraps at most once each way and the index never
    leaves 0 .. length - 1.
*/
template <size_t numMemories>
void delayReadPositions (const int* writePos, const float* delays, const int* lengths,
                         DelayReadPosition* positions) noexcept
{
    int index[numMemories];
    float fraction[numMemories];

    for (size_t i = 0; i < numMemories; ++i)
    {
        // Written as adds of 0 or length (p is never -0 here), so the compiler
        // can turn the wraps into masks instead of branches.
        const auto lengthAsFloat = (float)lengths[i];
        float p = (float)writePos[i] - delays[i];
        p += p < 0.0f ? lengthAsFloat : 0.0f;
        p -= p >= lengthAsFloat ? lengthAsFloat : 0.0f;

        const int k = (int)p;
        index[i] = k >= lengths[i] || k < 0 ? 0 : k;
        fraction[i] = p - (float)index[i];
    }

    for (size_t i = 0; i < numMemories; ++i)
        positions[i] = {index[i], fraction[i]};
}

/** The read position delaySamples (clamped into the memory) behind writePos in a memory of length samples. */
inline DelayReadPosition delayReadPosition (int writePos, float delaySamples, int length) noexcept
{
    DelayReadPosition position;
    delayReadPositions<1> (&writePos, &delaySamples, &length, &position);
    return position;
}

/** The circular memory of a delay stage: one row of length samples per
    channel. Each row carries guard copies of its last sample before its
    start and of its first two samples after its end, kept up to date by
    write(), so the interpolating reads never wrap an index.
*/
class DelayMemory
{
public:
    /** Allocates (or reuses) and clears the rows. Not for the audio thread. */
    void prepare (int newLength, int newNumChannels)
    {
        length = std::max (0, newLength);
        numChannels = length > 0 ? std::max (0, newNumChannels) : 0;
        buffer.setSize (numChannels, length > 0 ? length + numGuards : 0, false, false, true);
        buffer.clear();
        rows = buffer.getArrayOfWritePointers();
    }

    int getLength() const noexcept { return length; }
    int getNumChannels() const noexcept { return numChannels; }

    /** Stores x at index (0 .. length - 1) of a row, guard copies included. */
    void write (int channel, int index, float x) noexcept
    {
        float* row = rows[channel] + 1;
        row[index] = x;

        if (index < 2)
            row[index + length] = x;

        if (index == length - 1)
            row[-1] = x;
    }

    /** The sample at index (0 .. length - 1). */
    float read (int channel, int index) const noexcept { return rows[channel][index + 1]; }

    /** Four consecutive samples around index, wrapped: [0] is the sample before
        index, [1] the one at index, [2] and [3] the two after it.
    */
    const float* neighbourhood (int channel, int index) const noexcept { return rows[channel] + index; }

    /** Linear interpolation between the samples at and after a read position, wrapping at the end. */
    float readLinear (int channel, DelayReadPosition position) const noexcept
    {
        return interpolateLinear (neighbourhood (channel, position.index), position.fraction);
    }

    /** Four-point cubic interpolation around a read position, wrapping at both ends. */
    float readCubic (int channel, DelayReadPosition position) const noexcept
    {
        return interpolateCubic (neighbourhood (channel, position.index), position.fraction);
    }

    static float interpolateLinear (const float* around, float fraction) noexcept
    {
        return around[1] + (around[2] - around[1]) * fraction;
    }

    static float interpolateCubic (const float* around, float fraction) noexcept
    {
        return cubicHermite (around[0], around[1], around[2], around[3], fraction);
    }

private:
    static constexpr int numGuards = 3;

    juce::AudioBuffer<float> buffer;
    float* const* rows = nullptr;
    int length = 0;
    int numChannels = 0;
};
