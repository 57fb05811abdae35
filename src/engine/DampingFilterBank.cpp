// SPDX-License-Identifier: GPL-3.0-or-later
#include "DampingFilterBank.h"

#include "DspHelpers.h"

void DampingFilterBank::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate > 1000.0 ? newSampleRate : 44100.0;

    numChannels = std::max (0, newNumChannels);
    states.assign ((size_t)(numChannels + 1) / 2, PairState{});

    for (int filter = 0; filter < numFilters; ++filter)
    {
        lowCutHz[filter] = -1.0f;
        highCutHz[filter] = -1.0f;
        setCutoffs (filter, 20.0f, 14000.0f);
    }
}

void DampingFilterBank::setCutoffs (int filter, float lowHz, float highHz) noexcept
{
    if (std::abs (lowHz - lowCutHz[filter]) < 0.01f && std::abs (highHz - highCutHz[filter]) < 0.1f)
        return;

    // A corner that stays exactly where it was keeps the coefficients it gave.
    const bool lowMoved = lowHz != lowCutHz[filter], highMoved = highHz != highCutHz[filter];
    lowCutHz[filter] = lowHz;
    highCutHz[filter] = highHz;

    const auto fs = (float)sampleRate;

    if (lowMoved)
    {
        const float low = std::max (10.0f, std::min (lowHz, 1200.0f));
        const float a = onePolePole (low, fs);
        hpPole[filter] = a;
        hpGain[filter] = (a + 1.0f) / 2.0f;
    }

    if (highMoved)
    {
        const float high = std::max (200.0f, std::min (highHz, (float)(0.49 * sampleRate)));
        lpCoeff[filter] = onePoleLowpassCoeff (high, fs);
    }
}
