#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "DelayMemory.h"

/** One of the tank's eight delay lines: a long circular memory per channel,
    read with cubic interpolation at a modulated delay and written once per
    sample with the recirculated signal.

    The ...Each functions run a whole bank of lines side by side. The lines of
    a bank must share one length and write position: they are prepared
    together and advance together.
*/
class FdnDelayLine
{
public:
    /** Allocates and clears length samples per channel (not on the audio thread). */
    void prepare (int newLength, int numChannels);

    /** The sample delaySamples behind the write position (clamped to 1 .. length - 3).
        A line shorter than 4 samples reads silence. Audio thread, no allocation.
    */
    float readCubic (int channel, float delaySamples) const noexcept
    {
        float out;
        readCubicEach<1> (this, channel, &delaySamples, &out);
        return out;
    }

    /** out[i] = lines[i].readCubic (channel, delaysSamples[i]) for a bank of lines. */
    template <size_t numLines>
    static void readCubicEach (const FdnDelayLine* lines, int channel, const float* delaysSamples,
                               float* out) noexcept
    {
        const auto& first = lines[0];
        jassert (sharePositions (lines, numLines));

        if (channel >= first.memory.getNumRows() || first.memory.getLength() < 4)
        {
            std::fill (out, out + numLines, 0.0f);
            return;
        }

        float delays[numLines], fraction[numLines], around[4][numLines];
        int index[numLines];

        for (size_t i = 0; i < numLines; ++i)
            delays[i] = std::max (1.0f, std::min (first.longestDelay, delaysSamples[i]));

        delayReadPositions<numLines> (first.memory.getWritePosition(), first.memory.getLength(), delays,
                                      index, fraction);

        for (size_t i = 0; i < numLines; ++i)
        {
            const float* at = lines[i].memory.row (channel) + index[i];

            for (size_t k = 0; k < 4; ++k)
                around[k][i] = at[(int)k - 1];
        }

        for (size_t i = 0; i < numLines; ++i)
            out[i] = cubicHermite (around[0][i], around[1][i], around[2][i], around[3][i], fraction[i]);
    }

    /** Stores x at the write position of a channel. */
    void write (int channel, float x) noexcept { writeEach<1> (this, channel, &x); }

    /** lines[i].write (channel, values[i]) for a bank of lines. */
    template <size_t numLines>
    static void writeEach (FdnDelayLine* lines, int channel, const float* values) noexcept
    {
        const auto& first = lines[0];
        jassert (sharePositions (lines, numLines));

        if (channel >= first.memory.getNumRows())
            return;

        for (size_t i = 0; i < numLines; ++i)
            DelayMemory::writeGuarded (lines[i].memory.row (channel), first.memory.getWritePosition(),
                                       first.memory.getLength(), values[i]);
    }

    /** Once per sample after all channels. */
    void advance() noexcept { memory.advance(); }

private:
    static bool sharePositions (const FdnDelayLine* lines, size_t numLines) noexcept
    {
        for (size_t i = 1; i < numLines; ++i)
            if (!lines[i].memory.sharesPositionWith (lines[0].memory))
                return false;

        return true;
    }

    DelayMemory memory;
    float longestDelay = 0.0f; // length - 3
};
