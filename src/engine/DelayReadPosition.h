#pragma once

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

/** Linear interpolation between the samples at and after a read position. */
inline float readLinear (const float* data, int length, DelayReadPosition position) noexcept
{
    const float a = data[position.index];
    const float b = data[(position.index + 1) % length];
    return a + (b - a) * position.fraction;
}

/** Four-point cubic interpolation around a read position, wrapping at the memory's ends. */
inline float readCubic (const float* data, int length, DelayReadPosition position) noexcept
{
    const int i = position.index;
    return cubicHermite (data[(i - 1 + length) % length], data[i], data[(i + 1) % length],
                         data[(i + 2) % length], position.fraction);
}
