#include "LoopSaturator.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "DspHelpers.h"
#include "VectorDispatch.h"

namespace
{
constexpr float maxInput = 1.0e15f;

constexpr float cellBias[LoopSaturator::numCells]{0.17f, 0.21f, 0.14f, 0.19f, 0.22f, 0.16f, 0.20f, 0.15f};
constexpr uint32_t cellSeeds[LoopSaturator::numCells]{0x9E3779B9u, 0x243F6A88u, 0x85A308D3u, 0x13198A2Eu,
                                                      0x03707344u, 0xA4093822u, 0x299F31D0u, 0x082EFA98u};

/** Soft knee above 0.85 that never reaches 0.995. Branch-free so the cell loop vectorises. */
float softClip (float o) noexcept
{
    const float magnitude = std::abs (o);
    const float q = std::max (magnitude - 0.85f, 0.0f);
    const float knee = 0.85f + 0.145f * q / (q + 0.145f);
    const float clipped = o >= 0.0f ? knee : -knee;
    return magnitude > 0.85f ? clipped : o;
}
} // namespace

LoopSaturator::DriveLaw LoopSaturator::evaluateDriveLaw (float a) noexcept
{
    DriveLaw result;

    if (a <= 0.5f)
    {
        const float twiceA = 2.0f * a;
        result.loopGainFactor = twiceA <= 1.0e-4f ? 0.0f : std::pow (std::min (twiceA, 1.0f), 0.65f);
        return result;
    }

    // postGain keeps the small-signal level in check as preGain rises.
    const auto headroom = [] (float preGain)
    { return std::sqrt (1.0f + (0.38f * preGain) * (0.38f * preGain)) / preGain; };

    if (a <= 1.0f)
    {
        const float t = 2.0f * (a - 0.5f);
        result.preGain = 1.0f + 1.4f * t;
        result.postGain = headroom (result.preGain) * 1.04f * t + (1.0f - t);
        result.emphasis = 0.38f * t;
        result.body = 0.22f * t;
        result.sagAmount = 0.45f * t;
        result.loopGainFactor = 1.0f + 0.035f * t;
        return result;
    }

    const float t = 5.0f * (a - 1.0f);
    result.preGain = 2.4f + 2.2f * t;
    result.postGain = headroom (result.preGain) * (1.04f + 0.14f * t);
    result.emphasis = 0.38f + 0.17f * t;
    result.body = 0.22f + 0.26f * t;
    result.sagAmount = 0.45f + 1.15f * t;
    result.loopGainFactor = 1.035f + 0.265f * t;
    return result;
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

    for (auto& states : parityStates)
    {
        states = {};
        std::fill (std::begin (states.adaaPrevRoot), std::end (states.adaaPrevRoot), 1.0f);
    }

    sagEnvelope = 0.0f;
    tickCount = 0;
    law = evaluateDriveLaw (drive);
}

void LoopSaturator::setDrive (float amount, bool immediately) noexcept
{
    driveTarget = std::clamp (amount, 0.0f, 1.2f);

    if (immediately)
    {
        drive = driveTarget;
        law = evaluateDriveLaw (drive);
    }
}

void LoopSaturator::tick() noexcept
{
    if (std::abs (driveTarget - drive) > 1.0e-6f)
    {
        drive += (driveTarget - drive) * driveCoeff;
        law = evaluateDriveLaw (drive);
    }
    else if (drive != driveTarget)
    {
        drive = driveTarget;
        law = evaluateDriveLaw (drive);
    }

    // Counting modulo 16 keeps the same update points without ever overflowing.
    tickCount = (tickCount + 1) & 15;

    if (tickCount == 0)
        updateWalks();
}

void LoopSaturator::updateWalks() noexcept
{
    float sum = 0.0f;

    for (int i = 0; i < numCells; ++i)
        sum += (parityStates[0].envelope[i] + parityStates[1].envelope[i]) * 0.5f;

    for (int i = 0; i < numCells; ++i)
    {
        walk[i] = std::clamp (0.9995f * walk[i] + 0.0005f * xorshiftNoise (noiseState[i]), -0.025f, 0.025f);
        releaseScale[i] = 1.0f + 3.2f * walk[i];
    }

    sagEnvelope = 0.96f * sagEnvelope + 0.04f * (sum * 0.125f);
}

LoopSaturator::CellConstants LoopSaturator::currentConstants() const noexcept
{
    return {law,         sagEnvelope, law.emphasis > 1.0e-4f, emphasisCoeff, bodyCoeff, toneCoeff, dcPole,
            attackCoeff, releaseCoeff};
}

inline float LoopSaturator::processCell (CellStates& s, int i, const CellConstants& k, float x) const noexcept
{
    // No audio reaches this bound; beyond it the squares below would
    // overflow and turn a huge input into NaN instead of a full-scale output.
    x = std::clamp (x, -maxInput, maxInput);

    // High-frequency emphasis, then the drive gain.
    s.emphasisLp[i] += (x - s.emphasisLp[i]) * k.emphasisCoeff;
    float v = (x + k.law.emphasis * (x - s.emphasisLp[i])) * k.law.preGain;

    // Signal-dependent asymmetry for even harmonics, only while the emphasis is on.
    const float asymmetry = bias[i] + walk[i];
    const float b = k.biasOn ? asymmetry : 0.0f;
    const float vSquared = v * v;
    v = v + b * vSquared / (vSquared + 1.0f);

    const float y = antiAliasedSaturate (v, s.adaaPrevIn[i], s.adaaPrevRoot[i]);

    // Peak envelope and rail sag.
    const float level = std::abs (y);
    const float envelope = s.envelope[i];
    const float release = k.releaseCoeff * releaseScale[i];
    const float coefficient = level > envelope ? k.attackCoeff : release;
    s.envelope[i] = envelope + (level - envelope) * coefficient;

    const float sag = 0.7f * k.sagEnvelope + 0.3f * s.envelope[i];
    const float z = y * k.law.postGain / (1.0f + 2.8f * k.law.sagAmount * std::max (0.0f, sag - 0.48f));

    // DC blocker, body blend and a tone low-pass that darkens with the sag.
    s.dcOut[i] = k.dcPole * s.dcOut[i] + (z - s.dcPrevIn[i]);
    s.dcPrevIn[i] = z;
    s.bodyLp[i] += (s.dcOut[i] - s.bodyLp[i]) * k.bodyCoeff;

    const float darkening = std::min (0.55f * k.law.sagAmount * sag, 0.68f);
    s.toneLp[i] += (k.law.body * s.bodyLp[i] + s.dcOut[i] - s.toneLp[i]) * (1.0f - darkening) * k.toneCoeff;

    return softClip (s.toneLp[i]);
}

float LoopSaturator::process (int cell, int channel, float x) noexcept
{
    if (cell < 0 || cell >= numCells)
        return x;

    return processCell (parityStates[channel & 1], cell, currentConstants(), x);
}

TALVENORISCO_EIGHT_LANES void LoopSaturator::processLines (int channel, const float* in, float* out) noexcept
{
    auto& states = parityStates[channel & 1];
    const auto constants = currentConstants();

    // Local copies tell the compiler that in and out cannot alias the cells'
    // states, so it vectorises without run-time overlap checks.
    float input[numCells], output[numCells];
    std::copy (in, in + numCells, input);

    for (int i = 0; i < numCells; ++i)
        output[i] = processCell (states, i, constants, input[i]);

    std::copy (output, output + numCells, out);
}
