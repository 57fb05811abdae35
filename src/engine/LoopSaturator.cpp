// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopSaturator.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "DspHelpers.h"

namespace
{
constexpr float cellBias[LoopSaturator::numCells]{0.17f, 0.21f, 0.14f, 0.19f, 0.22f, 0.16f, 0.20f, 0.15f};
constexpr uint32_t cellSeeds[LoopSaturator::numCells]{0x9E3779B9u, 0x243F6A88u, 0x85A308D3u, 0x13198A2Eu,
                                                      0x03707344u, 0xA4093822u, 0x299F31D0u, 0x082EFA98u};

} // namespace

LoopSaturator::DriveLaw LoopSaturator::evaluateDriveLaw (float a) noexcept
{
    if (a <= 0.5f)
    {
        DriveLaw result;
        const float twiceA = 2.0f * a;
        result.loopGainFactor = twiceA <= 1.0e-4f ? 0.0f : std::pow (std::min (twiceA, 1.0f), 0.65f);
        return result;
    }

    const auto law = drivenLaw (a);
    return {law.preGain, law.postGain, law.emphasis, law.body, law.sagAmount, law.loopGainFactor};
}

void LoopSaturator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate <= 1000.0 ? 44100.0 : newSampleRate;
    const auto fs = (float)sampleRate;

    emphasisCoeff = onePoleLowpassCoeff (1800.0f, fs);
    bodyCoeff = onePoleLowpassCoeff (95.0f, fs);
    toneCoeff = onePoleLowpassCoeff (9500.0f, fs);
    dcPole = onePolePole (5.0f, fs);
    attackCoeff = onePoleTimeConstantCoeff (0.005f, fs);
    releaseCoeff = onePoleTimeConstantCoeff (0.16f, fs);
    driveCoeff = onePoleTimeConstantCoeff (0.02f, fs);

    for (int i = 0; i < numCells; ++i)
    {
        bias[i] = cellBias[i];
        walk[i] = 0.0f;
        releaseScale[i] = 1.0f;
        noiseState[i] = cellSeeds[i] != 0 ? cellSeeds[i] : 0x9E3779B9u;
    }

    states = {};

    for (auto& roots : states.adaaPrevRoot)
        std::fill (std::begin (roots), std::end (roots), 1.0f);

    sagEnvelope = 0.0f;
    tickCount = 0;
    aheadCount = aheadNext = 0;
    law = evaluateDriveLaw (drive);
    updateAsymmetry();
}

void LoopSaturator::setDrive (float amount, bool immediately) noexcept
{
    driveTarget = std::clamp (amount, 0.0f, 1.2f);

    if (immediately)
    {
        aheadCount = aheadNext = 0;
        drive = driveTarget;
        law = evaluateDriveLaw (drive);
        updateAsymmetry();
    }
}

void LoopSaturator::glideDrive() noexcept
{
    stepDrive();
    law = evaluateDriveLaw (drive);
}

float LoopSaturator::envelopeSum() const noexcept
{
    float sum = 0.0f;

    for (int i = 0; i < numCells; ++i)
        sum += (states.envelope[0][i] + states.envelope[1][i]) * 0.5f;

    return sum;
}

void LoopSaturator::updateWalks (float sumOfEnvelopes) noexcept
{
    stepWalks<Lanes> (sumOfEnvelopes);
}

void LoopSaturator::updateAsymmetry() noexcept
{
    storeAsymmetry<Lanes>();
}
