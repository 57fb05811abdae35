#include "DampingFilter.h"

#include <juce_core/juce_core.h>

#include "DspHelpers.h"

void DampingFilter::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate > 1000.0 ? newSampleRate : 44100.0;

    numChannels = std::max (0, newNumChannels);
    states.assign ((size_t)numChannels, ChannelState{});

    lowCutHz = -1.0f;
    highCutHz = -1.0f;
    setCutoffs (20.0f, 14000.0f);
}

void DampingFilter::setCutoffs (float lowHz, float highHz) noexcept
{
    if (std::abs (lowHz - lowCutHz) < 0.01f && std::abs (highHz - highCutHz) < 0.1f)
        return;

    lowCutHz = lowHz;
    highCutHz = highHz;

    const auto fs = (float)sampleRate;

    const float low = std::max (10.0f, std::min (lowHz, 1200.0f));
    const float a = onePolePole (low, fs);
    hpPole = a;
    hpGain = (a + 1.0f) / 2.0f;

    const float high = std::max (200.0f, std::min (highHz, (float)(0.49 * sampleRate)));
    lpCoeff = onePoleLowpassCoeff (high, fs);
}
