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

/** The read position delaySamples behind writePos in a memory of length
    samples. The caller clamps the delay into the memory, so each wrap loop
    runs at most once; the index never leaves 0 .. length - 1.
*/
inline DelayReadPosition delayReadPosition (int writePos, float delaySamples, int length) noexcept
{
    const auto lengthAsFloat = (float)length;
    float p = (float)writePos - delaySamples;

    while (p < 0.0f)
        p += lengthAsFloat;

    while (p >= lengthAsFloat)
        p -= lengthAsFloat;

    int i = (int)p;

    if (i >= length || i < 0)
        i = 0;

    return {i, p - (float)i};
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

    /** Linear interpolation between the samples at and after a read position, wrapping at the end. */
    float readLinear (int channel, DelayReadPosition position) const noexcept
    {
        const float* p = rows[channel] + 1 + position.index;
        return p[0] + (p[1] - p[0]) * position.fraction;
    }

    /** Four-point cubic interpolation around a read position, wrapping at both ends. */
    float readCubic (int channel, DelayReadPosition position) const noexcept
    {
        const float* p = rows[channel] + position.index;
        return cubicHermite (p[0], p[1], p[2], p[3], position.fraction);
    }

private:
    static constexpr int numGuards = 3;

    juce::AudioBuffer<float> buffer;
    float* const* rows = nullptr;
    int length = 0;
    int numChannels = 0;
};
