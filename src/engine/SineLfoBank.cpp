// SPDX-License-Identifier: GPL-3.0-or-later
#include "SineLfoBank.h"

void SineLfoBank::prepare (double newSampleRate, const float* newRatesHz) noexcept
{
    sampleRate = newSampleRate;

    for (int i = 0; i < numLfos; ++i)
    {
        phases[i] = 0.0f;
        // A non-positive rate or sample rate would give an infinite or negative step; the LFO stands still
        // instead.
        increments[i] =
            sampleRate > 0.0 && newRatesHz[i] > 0.0f ? newRatesHz[i] / (float)sampleRate * twoPi : 0.0f;
    }
}
