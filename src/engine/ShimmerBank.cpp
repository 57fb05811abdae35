#include "ShimmerBank.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "FastSine.h"
#include "VectorDispatch.h"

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
    const float ratio = std::pow (2.0f, (0.01f * driftCents + semitones) / 12.0f);
    return window > 1.0f ? (1.0f - ratio) / window : 0.0f;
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

TALVENORISCO_EIGHT_LANES void ShimmerBank::processLines (int channel, const float* in, float* out) noexcept
{
    if (channel >= numChannels)
    {
        std::copy (in, in + numHeads, out);
        return;
    }

    // Written before reading, so a read delay of 0 returns the new sample.
    const float* rows[numHeads];

    for (int h = 0; h < numHeads; ++h)
    {
        const int row = channel * numHeads + h;
        memory.write (row, in[h]);
        rows[h] = memory.row (row);
    }

    // Odd channels run a quarter period later, so left and right crossfade at different points.
    const float parityOffset = (channel & 1) != 0 ? 0.25f : 0.0f;
    float delays[2][numHeads], windowT[numHeads], windowU[numHeads];

    for (int h = 0; h < numHeads; ++h)
    {
        const float shifted = phase[h] + parityOffset;
        const float t = shifted >= 1.0f ? shifted - 1.0f : shifted;
        const float half = t + 0.5f;
        const float u = half >= 1.0f ? half - 1.0f : half;

        // Constant-power windows half a period apart, sin (pi t) and sin (pi u) = |cos (pi t)|.
        const auto windows = crossfadeWindows (t);
        windowT[h] = windows.sine;
        windowU[h] = windows.cosine;
        delays[0][h] = t * window[h];
        delays[1][h] = u * window[h];
    }

    int index[2][numHeads];
    float fraction[2][numHeads];

    for (int tap = 0; tap < 2; ++tap)
        delayReadPositions<numHeads> (memory.getWritePosition(), memory.getLength(), delays[tap], index[tap],
                                      fraction[tap]);

    // The four points around every tap, gathered one by one.
    float points[4][2][numHeads];

    for (int tap = 0; tap < 2; ++tap)
        for (int k = 0; k < 4; ++k)
            for (int h = 0; h < numHeads; ++h)
                points[k][tap][h] = rows[h][index[tap][h] + k - 1];

    // Cubic reads, crossfade, DC blocker and two low-passes per head.
    const int j = channel & (numFilterSlots - 1);

    for (int h = 0; h < numHeads; ++h)
    {
        const float tapT =
            cubicHermite (points[0][0][h], points[1][0][h], points[2][0][h], points[3][0][h], fraction[0][h]);
        const float tapU =
            cubicHermite (points[0][1][h], points[1][1][h], points[2][1][h], points[3][1][h], fraction[1][h]);
        const float s = tapT * windowT[h] + tapU * windowU[h];
        const float y = (s + dcOut[j][h] - dcPrevIn[j][h]) * dcPole[h];
        dcPrevIn[j][h] = s;
        dcOut[j][h] = y;

        lowpass1[j][h] += (y - lowpass1[j][h]) * lowpassCoeff[h];
        lowpass2[j][h] += (lowpass1[j][h] - lowpass2[j][h]) * lowpassCoeff[h];
        out[h] = lowpass2[j][h] * gain[h];
    }
}

TALVENORISCO_EIGHT_LANES void ShimmerBank::advance() noexcept
{
    memory.advance();

    if (memory.getWritePosition() % 64 == 0)
    {
        for (int h = 0; h < numHeads; ++h)
        {
            driftCents[h] =
                std::clamp (0.995f * driftCents[h] + 0.45f * xorshiftNoise (noiseState[h]), -8.0f, 8.0f);
            updatePhaseIncrement (h);
        }
    }

    for (int h = 0; h < numHeads; ++h)
    {
        const float moved = phase[h] + phaseIncrement[h];
        const float wrappedDown = moved >= 1.0f ? moved - 1.0f : moved;
        phase[h] = moved < 0.0f ? moved + 1.0f : wrappedDown;
    }
}
