#pragma once

#include "FastSine.h"

/** A slow sine oscillator that sweeps one tank line's delay. */
class SineLfo
{
public:
    /** Phase 0, rate in Hz (no allocation). A rate of 0 or below leaves the phase still. */
    void prepare (double newSampleRate, float newRateHz) noexcept;

    /** Returns sin (phase), then advances the phase by one sample. */
    float next() noexcept
    {
        float value;
        nextEach<1> (this, &value);
        return value;
    }

    /** out[i] = lfos[i].next() for a bank of oscillators, run side by side. The
        sine is a polynomial accurate to about one ulp over the phase range.
    */
    template <size_t numLfos>
    static void nextEach (SineLfo* lfos, float* out) noexcept
    {
        float phases[numLfos], increments[numLfos];

        for (size_t i = 0; i < numLfos; ++i)
        {
            phases[i] = lfos[i].phase;
            increments[i] = lfos[i].increment;
        }

        for (size_t i = 0; i < numLfos; ++i)
        {
            out[i] = fastSin (phases[i]);
            phases[i] += increments[i];
            phases[i] -= phases[i] >= twoPi ? twoPi : 0.0f; // the phase is never -0
        }

        for (size_t i = 0; i < numLfos; ++i)
            lfos[i].phase = phases[i];
    }

private:
    static constexpr float twoPi = 6.283185307179586f;

    double sampleRate = 44100.0;
    float rateHz = 0.0f;
    float phase = 0.0f;
    float increment = 0.0f;
};
