// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShimmerBank.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

ShimmerBand shimmerBandFor (float semitones, float sampleRate) noexcept
{
    const float c = std::clamp (semitones / 12.0f, -1.0f, 1.0f);
    float gain, lowpassHz, dcHz;

    if (c >= 0.0f)
    {
        gain = 1.15f;
        lowpassHz = 3200.0f + 1800.0f * c;
        dcHz = 55.0f + 45.0f * c;
    }
    else
    {
        gain = 1.18f;
        lowpassHz = 3200.0f - 1850.0f * std::abs (c);
        dcHz = 55.0f - 31.0f * std::abs (c);
    }

    return {gain, std::clamp (onePoleLowpassCoeff (lowpassHz, sampleRate), 0.01f, 0.99f),
            std::clamp (onePolePole (dcHz, sampleRate), 0.8f, 0.9995f)};
}

float shimmerPhaseIncrement (float driftCents, float semitones, float window) noexcept
{
    return shimmerIncrementForRatio (std::pow (2.0f, shimmerOctaves (driftCents, semitones)), window);
}

void ShimmerBank::prepare (double newSampleRate, int newNumChannels, const float* initialPhases,
                           const float* windowsMs, const uint32_t* seeds)
{
    sampleRate = newSampleRate <= 8000.0 ? 44100.0 : newSampleRate;
    const auto fs = (float)sampleRate;

    numChannels = std::max (newNumChannels, 1);

    for (int h = 0; h < numHeads; ++h)
    {
        window[h] = windowsMs[h] / 1000.0f * fs;
        phase[h] = initialPhases[h] - std::floor (initialPhases[h]);
        driftCents[h] = 0.0f;
        noiseState[h] = seeds[h] != 0 ? seeds[h] : 0x9E3779B9u;
        updateCoefficients (h);
    }

    for (int slot = 0; slot < numFilterSlots; ++slot)
        for (int h = 0; h < numHeads; ++h)
            lowpass1[slot][h] = lowpass2[slot][h] = dcPrevIn[slot][h] = dcOut[slot][h] = 0.0f;

    memory.prepare (std::max (8, (int)(0.35f * fs)), numChannels * numHeads);

    for (int lane = 0; lane < 2 * numHeads; ++lane)
        rowOffsets[lane] = lane * memory.getRowStride();
}

void ShimmerBank::setSemitones (int head, float value) noexcept
{
    if (std::abs (value - semitones[head]) > 1.0e-4f)
    {
        semitones[head] = value;
        updateCoefficients (head);
    }
}

void ShimmerBank::updatePhaseIncrement (int head) noexcept
{
    phaseIncrement[head] = shimmerPhaseIncrement (driftCents[head], semitones[head], window[head]);
}

void ShimmerBank::updateCoefficients (int head) noexcept
{
    updatePhaseIncrement (head);
    const auto band = shimmerBandFor (semitones[head], (float)sampleRate);
    gain[head] = band.gain;
    lowpassCoeff[head] = band.lowpassCoeff;
    dcPole[head] = band.dcPole;
}
