#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "DelayMemory.h"

/** One of the tank's eight delay lines: a long circular memory per channel,
    read with cubic interpolation at a modulated delay and written once per
    sample with the recirculated signal.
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
        if (!canRead (channel))
            return 0.0f;

        float out;
        readCubicEach<1> (this, channel, &delaySamples, &out);
        return out;
    }

    /** Reads numLines lines for one channel, line i at delaysSamples[i]: the same
        as out[i] = lines[i].readCubic (channel, delaysSamples[i]), with the
        position and interpolation arithmetic running across the lines at once.
    */
    template <size_t numLines>
    static void readCubicEach (const FdnDelayLine* lines, int channel, const float* delaysSamples,
                               float* out) noexcept
    {
        int writePositions[numLines], lengths[numLines];
        float delays[numLines], longestDelays[numLines];

        for (size_t i = 0; i < numLines; ++i)
        {
            if (!lines[i].canRead (channel))
            {
                for (size_t j = 0; j < numLines; ++j)
                    out[j] = lines[j].readCubic (channel, delaysSamples[j]);

                return;
            }

            writePositions[i] = lines[i].writePos;
            lengths[i] = lines[i].length;
            longestDelays[i] = lines[i].longestDelay;
        }

        for (size_t i = 0; i < numLines; ++i)
            delays[i] = std::max (1.0f, std::min (longestDelays[i], delaysSamples[i]));

        DelayReadPosition positions[numLines];
        delayReadPositions<numLines> (writePositions, delays, lengths, positions);

        float around[4][numLines];

        for (size_t i = 0; i < numLines; ++i)
        {
            const float* samples = lines[i].memory.neighbourhood (channel, positions[i].index);

            for (size_t k = 0; k < 4; ++k)
                around[k][i] = samples[k];
        }

        for (size_t i = 0; i < numLines; ++i)
            out[i] =
                cubicHermite (around[0][i], around[1][i], around[2][i], around[3][i], positions[i].fraction);
    }

    /** Stores x at the write position of a channel. */
    void write (int channel, float x) noexcept
    {
        if (channel < memory.getNumChannels())
            memory.write (channel, writePos, x);
    }

    /** Once per sample after all channels. */
    void advance() noexcept
    {
        if (length > 0 && ++writePos >= length)
            writePos = 0;
    }

private:
    bool canRead (int channel) const noexcept { return channel < memory.getNumChannels() && length >= 4; }

    DelayMemory memory;
    int writePos = 0;
    int length = 0;
    float longestDelay = 0.0f; // length - 3
};
