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
        if (!canProcess (channel))
            return x;

        float out;
        processEach<1> (this, channel, &x, &delaySamples, g, &out);
        return out;
    }

    /** One sample of one channel through numDiffusers diffusers side by side,
        diffuser i with in[i] and delaysSamples[i]: the same as out[i] =
        diffusers[i].process (channel, in[i], delaysSamples[i], g), with the
        arithmetic running across the diffusers at once.
    */
    template <size_t numDiffusers>
    static void processEach (AllpassDiffuser* diffusers, int channel, const float* in,
                             const float* delaysSamples, float g, float* out) noexcept
    {
        int writePositions[numDiffusers], lengths[numDiffusers];
        float delays[numDiffusers], longestDelays[numDiffusers];

        for (size_t i = 0; i < numDiffusers; ++i)
        {
            if (!diffusers[i].canProcess (channel))
            {
                for (size_t j = 0; j < numDiffusers; ++j)
                    out[j] = diffusers[j].process (channel, in[j], delaysSamples[j], g);

                return;
            }

            writePositions[i] = diffusers[i].writePos;
            lengths[i] = diffusers[i].length;
            longestDelays[i] = diffusers[i].longestDelay;
        }

        for (size_t i = 0; i < numDiffusers; ++i)
            delays[i] = std::max (0.0f, std::min (longestDelays[i], delaysSamples[i]));

        DelayReadPosition positions[numDiffusers];
        delayReadPositions<numDiffusers> (writePositions, delays, lengths, positions);

        float before[numDiffusers], after[numDiffusers], stored[numDiffusers];

        for (size_t i = 0; i < numDiffusers; ++i)
        {
            const float* samples = diffusers[i].memory.neighbourhood (channel, positions[i].index);
            before[i] = samples[1];
            after[i] = samples[2];
        }

        for (size_t i = 0; i < numDiffusers; ++i)
        {
            const float delayed = before[i] + (after[i] - before[i]) * positions[i].fraction;
            stored[i] = in[i] - g * delayed;
            out[i] = g * stored[i] + delayed;
        }

        for (size_t i = 0; i < numDiffusers; ++i)
            diffusers[i].memory.write (channel, writePositions[i], stored[i]);
    }

    /** Once per sample after all channels. */
    void advance() noexcept
    {
        if (++writePos >= length)
            writePos = 0;
    }

private:
    bool canProcess (int channel) const noexcept { return channel < memory.getNumChannels() && length > 0; }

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
