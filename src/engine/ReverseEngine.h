#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "DelayMemory.h"
#include "FastSine.h"

/** The REVERSE stage: two taps run backwards through the recent signal at
    normal speed, each playing one window-long segment in reverse under a sine
    fade, half a cycle apart so they cross at constant power. The window
    follows SIZE. The memory is written all the time, so switching on plays
    material from before the switch at once.
*/
class ReverseEngine
{
public:
    /** Allocates and clears 4.2 s per channel (not on the audio thread); mix 0,
        window for SIZE 1. A rate of 0 or below falls back to 44100 Hz.
    */
    void prepare (double newSampleRate, int numChannels);

    /** Window length for an effective SIZE; with immediately the 40 ms glide jumps. Once per block. */
    void setWindowFromSize (float size, bool immediately) noexcept;

    /** Ramps the reverse mix to 1 or 0 over 40 ms, or jumps there with immediately. Once per block. */
    void setActive (bool shouldBeActive, bool immediately) noexcept;

    /** Window length in ms for a SIZE value: a logistic curve in octaves of SIZE, 163 .. 1998.8 ms. */
    static float windowMsForSize (float size) noexcept;

    /** One sample of one channel: records x and returns the blend of x and its reversed segment. */
    float process (int channel, float x) noexcept
    {
        if (channel >= memory.getNumRows())
            return x;

        memory.write (channel, x);

        if (mix <= 1.0e-5f)
            return x;

        // Odd channels run a quarter cycle behind the even ones.
        const float t = wrapUnit ((channel & 1) != 0 ? phase + 0.25f : phase);
        const float u = wrapUnit (t + 0.5f);
        const float a = read (channel, 2.0f * t * window + 1.0f);
        const float b = read (channel, 2.0f * u * window + 1.0f);
        constexpr auto pi = juce::MathConstants<float>::pi;
        const float y = (a * fastSin (pi * t) + b * fastSin (pi * u)) * 1.14f;
        return x + mix * (y - x);
    }

    /** Once per sample after all channels: steps the mix ramp, the window glide and the phase. */
    void advance() noexcept
    {
        mix = mixRamp.getNextValue();
        memory.advance();

        window += (windowTarget - window) * windowCoeff;
        phase = wrapUnit (phase + 1.0f / std::max (window, 100.0f));
    }

private:
    static float wrapUnit (float x) noexcept { return x >= 1.0f ? x - 1.0f : x; }

    float read (int channel, float delaySamples) const noexcept
    {
        const float delay = std::max (2.0f, std::min (longestDelay, delaySamples));
        return memory.readCubic (channel, memory.readPosition (delay));
    }

    DelayMemory memory;
    float longestDelay = 0.0f; // length - 4
    double sampleRate = 44100.0;
    float window = 0.0f;
    float windowTarget = 0.0f;
    float windowCoeff = 1.0f;
    juce::SmoothedValue<float> mixRamp;
    float mix = 0.0f;
    float phase = 0.0f;
};
