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
        float out;
        processEach<1> (this, channel, &x, &delaySamples, g, &out);
        return out;
    }

    /** out[i] = diffusers[i].process (channel, in[i], delaysSamples[i], g) for a
        bank of diffusers run side by side. The diffusers of a bank must share
        one length and write position (prepared and advanced together).
    */
    template <size_t numDiffusers>
    static void processEach (AllpassDiffuser* diffusers, int channel, const float* in,
                             const float* delaysSamples, float g, float* out) noexcept
    {
        const auto& first = diffusers[0];
        jassert (sharePositions (diffusers, numDiffusers));

        if (channel >= first.memory.getNumRows() || first.memory.getLength() <= 0)
        {
            std::copy (in, in + numDiffusers, out);
            return;
        }

        float delayed[numDiffusers], stored[numDiffusers];
        readDelayedEach<numDiffusers> (diffusers, channel, delaysSamples, delayed);

        for (size_t i = 0; i < numDiffusers; ++i)
        {
            stored[i] = in[i] - g * delayed[i];
            out[i] = g * stored[i] + delayed[i];
        }

        for (size_t i = 0; i < numDiffusers; ++i)
            diffusers[i].memory.write (channel, stored[i]);
    }

    /** x through numStages diffusers in series, stage i with delaysSamples[i]:
        the same as chaining stages[i].process (channel, ..., delaysSamples[i], g).
        The stages must share one length and write position (prepared and
        advanced together), so their read positions are found in one go.
    */
    template <size_t numStages>
    static float processSeries (AllpassDiffuser* stages, int channel, float x, const float* delaysSamples,
                                float g) noexcept
    {
        const auto& first = stages[0];
        jassert (sharePositions (stages, numStages));

        if (channel >= first.memory.getNumRows() || first.memory.getLength() <= 0)
            return x;

        // Each stage reads only its own memory, so every read can come before the writes.
        float delayed[numStages];
        readDelayedEach<numStages> (stages, channel, delaysSamples, delayed);

        for (size_t i = 0; i < numStages; ++i)
        {
            const float stored = x - g * delayed[i];
            stages[i].memory.write (channel, stored);
            x = g * stored + delayed[i];
        }

        return x;
    }

    /** Once per sample after all channels. */
    void advance() noexcept { memory.advance(); }

private:
    /** delayed[i]: diffuser i's memory delaysSamples[i] behind the shared write
        position (clamped to 0 .. length - 1), linearly interpolated.
    */
    template <size_t numDiffusers>
    static void readDelayedEach (const AllpassDiffuser* diffusers, int channel, const float* delaysSamples,
                                 float* delayed) noexcept
    {
        const auto& first = diffusers[0];
        float delays[numDiffusers], fraction[numDiffusers], before[numDiffusers], after[numDiffusers];
        int index[numDiffusers];

        for (size_t i = 0; i < numDiffusers; ++i)
            delays[i] = std::max (0.0f, std::min (first.longestDelay, delaysSamples[i]));

        delayReadPositions<numDiffusers> (first.memory.getWritePosition(), first.memory.getLength(), delays,
                                          index, fraction);

        for (size_t i = 0; i < numDiffusers; ++i)
        {
            const float* at = diffusers[i].memory.row (channel) + index[i];
            before[i] = at[0];
            after[i] = at[1];
        }

        for (size_t i = 0; i < numDiffusers; ++i)
            delayed[i] = before[i] + (after[i] - before[i]) * fraction[i];
    }

    static bool sharePositions (const AllpassDiffuser* diffusers, size_t numDiffusers) noexcept
    {
        for (size_t i = 1; i < numDiffusers; ++i)
            if (!diffusers[i].memory.sharesPositionWith (diffusers[0].memory))
                return false;

        return true;
    }

    DelayMemory memory;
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
