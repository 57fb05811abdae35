#pragma once

#include <cmath>

/** A slow sine oscillator that sweeps one tank line's delay. */
class SineLfo
{
public:
    /** Phase 0, rate in Hz (no allocation). A rate of 0 or below leaves the phase still. */
    void prepare (double newSampleRate, float newRateHz) noexcept;

    /** Returns sin (phase), then advances the phase by one sample. */
    float next() noexcept
    {
        const float value = std::sin (phase);
        phase += increment;

        if (phase >= twoPi)
            phase -= twoPi;

        return value;
    }

private:
    static constexpr float twoPi = 6.283185307179586f;

    double sampleRate = 44100.0;
    float rateHz = 0.0f;
    float phase = 0.0f;
    float increment = 0.0f;
};
