// SPDX-License-Identifier: GPL-3.0-or-later
#include "TankRest.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "DspHelpers.h"
#include "EngineTables.h"
#include "LoopSaturator.h"

namespace
{
/** The response of y += (x - y) * coeff at a frequency, as a fraction of the sample rate. */
std::complex<float> onePoleLowpass (float coeff, float cyclesPerSample) noexcept
{
    const auto delay = std::polar (1.0f, -2.0f * juce::MathConstants<float>::pi * cyclesPerSample);
    return coeff / (1.0f - (1.0f - coeff) * delay);
}
} // namespace

float tank_rest::smallSignalLoopGain (float decay, float drive, float sampleRate) noexcept
{
    const auto law = LoopSaturator::evaluateDriveLaw (drive);
    const float loopGain = std::min (decay * law.loopGainFactor, EngineTables::maxLoopGain);

    // The cell at small signals: the emphasis shelf (+emphasis above 1.8 kHz),
    // preGain, the saturator's slope of 1 (its two-point average passes at
    // most 1), postGain, the DC blocker (at most 2 / (1 + pole)), the body
    // blend (+body below 95 Hz) and low-passes that pass at most 1. The
    // shelves' product peaks somewhere between: found on a logarithmic grid.
    const float emphasisCoeff = onePoleLowpassCoeff (1800.0f, sampleRate);
    const float bodyCoeff = onePoleLowpassCoeff (95.0f, sampleRate);
    const float dcPole = onePolePole (5.0f, sampleRate);
    float shelvesPeak = 0.0f;

    for (float hz = 10.0f; hz < 0.5f * sampleRate; hz *= 1.1f)
    {
        const float f = hz / sampleRate;
        const auto emphasis = 1.0f + law.emphasis * (1.0f - onePoleLowpass (emphasisCoeff, f));
        const auto body = 1.0f + law.body * onePoleLowpass (bodyCoeff, f);
        shelvesPeak = std::max (shelvesPeak, std::abs (emphasis) * std::abs (body));
    }

    shelvesPeak = std::max ({shelvesPeak, 1.0f + law.emphasis, 1.0f + law.body});

    // 1 % for the line reads' cubic interpolation and the rounding.
    constexpr float margin = 1.01f;
    return loopGain * law.preGain * law.postGain * shelvesPeak * 2.0f / (1.0f + dcPole) * margin;
}
