#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "DelayMemory.h"

/** The variable pre-delay before the tank: one memory per channel with a
    shared write position. Delay changes glide with a 25 ms one-pole, so a
    moving PREDELAY bends the pitch instead of clicking.
*/
class PreDelayLine
{
public:
    /** Allocates and clears the memory for up to maximumDelayMs (message or audio
        thread before playback; allocates). A rate of 0 or below falls back to 44100 Hz.
    */
    void prepare (double newSampleRate, float maximumDelayMs, int numChannels);

    /** Sets the delay to glide to, in ms (clamped to 0 .. the maximum). With
        immediately the glide jumps there. Audio thread, no allocation.
    */
    void setTarget (float delayMs, bool immediately) noexcept;

    /** One sample of one channel: stores x and returns the delayed sample. */
    float process (int channel, float x) noexcept
    {
        if (channel >= memory.getNumRows())
            return x;

        if (currentDelay < 0.1f)
        {
            memory.write (channel, x);
            return x;
        }

        const float delay = std::min (longestDelay, currentDelay);
        const float y = memory.readLinear (channel, memory.readPosition (delay));
        memory.write (channel, x);
        return y;
    }

    /** Once per sample after all channels: glides the delay and moves the write position. */
    void advance() noexcept
    {
        if (memory.getLength() <= 0)
            return;

        currentDelay += (targetDelay - currentDelay) * glideCoeff;
        memory.advance();
    }

    /** The delay in use now, in samples. */
    float getCurrentDelaySamples() const noexcept { return currentDelay; }

private:
    DelayMemory memory;
    float longestDelay = 0.0f; // length - 2
    double sampleRate = 44100.0;
    float maxDelayMs = 250.0f;
    float currentDelay = 0.0f;
    float targetDelay = 0.0f;
    float glideCoeff = 0.001f;
};
