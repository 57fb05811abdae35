#include "SineLfo.h"

void SineLfo::prepare (double newSampleRate, float newRateHz) noexcept
{
    sampleRate = newSampleRate;
    rateHz = newRateHz;
    phase = 0.0f;
    // A non-positive rate would give an infinite or negative step; the LFO stands still instead.
    increment = sampleRate > 0.0 ? rateHz / (float)sampleRate * twoPi : 0.0f;
}
