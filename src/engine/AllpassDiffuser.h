#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "DelayMemory.h"

/** A Schroeder all-pass with a linearly interpolated delay: the input
    diffusers smear transients before the tank, the in-loop ones smear each
    line's output on every pass. At a coefficient of 0 it is a plain delay.
*/
class AllpassDiffuser
{
public:
    /** Allocates and clears length samples per channel (not on the audio thread). */
    void prepare (int newLength, int numChannels);

    /** One sample of one channel through the all-pass with delaySamples (clamped
        to 0 .. length - 1) and coefficient g. Audio thread, no allocation.
    */
    float process (int channel, float x, float delaySamples, float g) noexcept
    {
        if (channel >= memory.getNumChannels() || length <= 0)
            return x;

        const float delay = std::max (0.0f, std::min (longestDelay, delaySamples));
        const float delayed = memory.readLinear (channel, delayReadPosition (writePos, delay, length));
        const float v = x - g * delayed;
        memory.write (channel, writePos, v);
        return g * v + delayed;
    }

    /** Once per sample after all channels. */
    void advance() noexcept
    {
        if (++writePos >= length)
            writePos = 0;
    }

private:
    DelayMemory memory;
    int writePos = 0;
    int length = 0;
    float longestDelay = 0.0f; // length - 1
};

/** The all-pass coefficients that DIFFUSION (0..1) gives the input and the in-loop diffusers. */
struct DiffusionCoefficients
{
    float input = 0.0f;
    float loop = 0.0f;
};

/** 0 at 0; 0.618 and 0.42 at 0.5; 0.82 and 0.618 at 1. Evaluated once per block. */
DiffusionCoefficients diffusionCoefficients (float diffusion) noexcept;
