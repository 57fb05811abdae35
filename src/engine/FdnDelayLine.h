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
        if (channel >= memory.getNumChannels() || length < 4)
            return 0.0f;

        const float delay = std::max (1.0f, std::min (longestDelay, delaySamples));
        return memory.readCubic (channel, delayReadPosition (writePos, delay, length));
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
    DelayMemory memory;
    int writePos = 0;
    int length = 0;
    float longestDelay = 0.0f; // length - 3
};
