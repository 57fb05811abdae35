// SPDX-License-Identifier: GPL-3.0-or-later
#include "Attenurandomizer.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "engine/DspHelpers.h"

namespace
{
constexpr int updateInterval = 16;

struct SlotConstants
{
    uint32_t seed;
    float periodSeconds; // time between random points
    float polarity;
};

// Seeds: the golden-ratio word, then the first words of pi's hexadecimal fraction.
constexpr std::array<SlotConstants, numSlots> slotConstants{{
    {0x9E3779B9u, 1.73f, -1.0f},
    {0x243F6A88u, 3.47f, 1.0f},
    {0x85A308D3u, 2.63f, -1.0f},
    {0x13198A2Eu, 1.37f, 1.0f},
    {0x03707344u, 2.11f, -1.0f},
    {0xA4093822u, 2.39f, 1.0f},
    {0x299F31D0u, 1.81f, -1.0f},
    {0x082EFA98u, 1.49f, 1.0f},
    {0xEC4E6C89u, 1.27f, -1.0f},
    {0x452821E6u, 1.13f, 1.0f},
    {0x38D01377u, 1.97f, -1.0f},
    {0xBE5466CFu, 2.83f, 1.0f},
}};

bool isValidSlot (int slot) noexcept
{
    return slot >= 0 && slot < numSlots;
}
} // namespace

void AttenurandomizerBank::prepare (double newSampleRate) noexcept
{
    const double sampleRate = newSampleRate > 1000.0 ? newSampleRate : 44100.0;
    const auto updateRate = (float)(sampleRate / updateInterval);

    amountCoeff = onePoleTimeConstantCoeff (0.035f, updateRate);
    outputCoeff = onePoleTimeConstantCoeff (0.06f, updateRate);
    samplesSinceUpdate = 0;

    for (size_t k = 0; k < (size_t)numSlots; ++k)
    {
        rngState[k] = slotConstants[k].seed;
        gaussState[k] = 0.0f;
        phaseIncrement[k] = 1.0f / (updateRate * slotConstants[k].periodSeconds);
        phase[k] = (float)k / 12.0f;
        polarity[k] = slotConstants[k].polarity;
        bimodalState[k] = 0.0f;
        output[k] = 0.0f;

        for (auto& point : points)
            point[k] = 0.0f;

        for (auto& coefficient : curve)
            coefficient[k] = 0.0f;
    }
}

void AttenurandomizerBank::setAmount (int slot, float amount, bool snap) noexcept
{
    if (!isValidSlot (slot))
        return;

    amountTarget[slot] = std::clamp (amount, -1.0f, 1.0f);

    if (snap)
        amountSmoothed[slot] = amountTarget[slot];
}

bool AttenurandomizerBank::isAtRest() const noexcept
{
    for (int k = 0; k < numLaneSlots; ++k)
        if (amountSmoothed[k] != amountTarget[k] || std::abs (amountSmoothed[k]) > restingAmount ||
            output[k] != 0.0f)
            return false;

    return true;
}

bool AttenurandomizerBank::isSettled() const noexcept
{
    for (int k = 0; k < numLaneSlots; ++k)
        if (amountSmoothed[k] != amountTarget[k] ||
            (std::abs (amountSmoothed[k]) <= restingAmount && output[k] != 0.0f))
            return false;

    return true;
}

void AttenurandomizerBank::advance (int numSamples) noexcept
{
    const int samples = samplesSinceUpdate + std::max (0, numSamples);
    const int numUpdates = samples / updateInterval;
    samplesSinceUpdate = samples % updateInterval;

    // At rest an update changes nothing: only the count of samples moves on.
    if (numUpdates == 0 || isAtRest())
        return;

    // The amounts are set only between calls, so a bank settled now stays so.
    if (isSettled())
    {
        updateSettledSlots (numUpdates);
        return;
    }

    for (int update = 0; update < numUpdates; ++update)
        updateSlots();
}

float AttenurandomizerBank::nextRandomPoint (int k) noexcept
{
    const float u1 = xorshiftNoise (rngState[k]);
    const float u2 = xorshiftNoise (rngState[k]);
    const float u3 = xorshiftNoise (rngState[k]);
    const float u4 = xorshiftNoise (rngState[k]);

    // Gaussian bloom: an averaged sum of uniforms, softly limited.
    gaussState[k] = gaussState[k] * 0.52f + (u1 + u2 + u3 + u4) * 0.5f * 0.48f;
    const float bloom = std::tanh (gaussState[k] * 0.75f);

    // Bimodal edge chaos: a state pushed hard towards one side, which flips often.
    if (std::abs (xorshiftNoise (rngState[k])) > 0.24f)
        polarity[k] = -polarity[k];

    const float u6 = xorshiftNoise (rngState[k]);
    bimodalState[k] = bimodalState[k] * 0.25f + (std::abs (u6) * 0.24f + 0.74f) * polarity[k] * 0.75f;
    const float edge =
        std::sin (std::clamp (bimodalState[k], -1.0f, 1.0f) * juce::MathConstants<float>::halfPi);

    return amountSmoothed[k] >= 0.0f ? bloom : edge;
}

forcedinline CubicHermiteCurve<Lanes> AttenurandomizerBank::curvesFrom (int first) const noexcept
{
    return {Lanes::load (curve[0] + first), Lanes::load (curve[1] + first), Lanes::load (curve[2] + first),
            Lanes::load (points[1] + first)};
}

forcedinline Lanes AttenurandomizerBank::nextOutput (const Lanes& lastOutput, const Lanes& gain,
                                                     const Lanes& curveValue) const noexcept
{
    // Between -1 and 1 the minimum and maximum are the clamp, NaN included.
    const auto moved = lastOutput + (gain * curveValue - lastOutput) * outputCoeff;
    return maximum (minimum (moved, Lanes (1.0f)), Lanes (-1.0f));
}

void AttenurandomizerBank::takePoints (int first, int lanes) noexcept
{
    for (int k = first; k < first + Lanes::size; ++k)
    {
        if (((lanes >> (k - first)) & 1) == 0)
            continue;

        phase[k] -= 1.0f;
        points[0][k] = points[1][k];
        points[1][k] = points[2][k];
        points[2][k] = points[3][k];
        points[3][k] = nextRandomPoint (k);

        const auto taken =
            CubicHermiteCurve<float>::through (points[0][k], points[1][k], points[2][k], points[3][k]);
        curve[0][k] = taken.c1;
        curve[1][k] = taken.c2;
        curve[2][k] = taken.c3;
    }
}

void AttenurandomizerBank::updateSlots() noexcept
{
    for (int first = 0; first < numLaneSlots; first += Lanes::size)
    {
        const auto target = Lanes::load (amountTarget + first);
        auto smoothed = Lanes::load (amountSmoothed + first);
        const auto towardsTarget = target - smoothed;
        smoothed =
            select (absolute (towardsTarget) > 0.00001f, smoothed + towardsTarget * amountCoeff, target);
        smoothed.store (amountSmoothed + first);

        // Resting: fade the output and hold the curve where it is.
        const auto resting = absolute (smoothed) <= restingAmount;
        const auto lastOutput = Lanes::load (output + first);
        const auto faded = lastOutput * 0.92f;
        const auto restingOutput = select (absolute (faded) < 0.00001f, Lanes (0.0f), faded);

        // Moving: the curve runs on, and each time its phase passes 1 it
        // takes the next random point.
        const auto lastPhase = Lanes::load (phase + first);
        const auto newPhase = select (resting, lastPhase, lastPhase + Lanes::load (phaseIncrement + first));
        newPhase.store (phase + first);

        // Rarely any slot takes a point: the lanes tell which.
        if (const int takingPoint = laneBits ((newPhase >= 1.0f) & ~resting); takingPoint != 0)
            takePoints (first, takingPoint);

        const auto movingOutput =
            nextOutput (lastOutput, absolute (smoothed), curvesFrom (first).at (Lanes::load (phase + first)));
        select (resting, restingOutput, movingOutput).store (output + first);
    }
}

void AttenurandomizerBank::updateSettledSlots (int numUpdates) noexcept
{
    // The amounts hold, so each slot rests or moves throughout. A resting
    // slot's output stays 0 and its phase where it is: the moving slots' steps
    // give it that with a gain and an increment of 0, so no lane needs a
    // choice. The slots are independent, so each group runs all its updates.
    for (int first = 0; first < numLaneSlots; first += Lanes::size)
    {
        const auto smoothed = Lanes::load (amountSmoothed + first);
        const auto moving = restingAmount < absolute (smoothed);
        const auto gain = select (moving, absolute (smoothed), Lanes (0.0f));
        const auto increment = select (moving, Lanes::load (phaseIncrement + first), Lanes (0.0f));
        auto phases = Lanes::load (phase + first);
        auto outputs = Lanes::load (output + first);
        auto curves = curvesFrom (first); // only a point taken changes them

        for (int update = 0; update < numUpdates; ++update)
        {
            phases = phases + increment;

            if (const int takingPoint = laneBits ((phases >= 1.0f) & moving); takingPoint != 0)
            {
                phases.store (phase + first);
                takePoints (first, takingPoint);
                phases = Lanes::load (phase + first);
                curves = curvesFrom (first);
            }

            outputs = nextOutput (outputs, gain, curves.at (phases));
        }

        phases.store (phase + first);
        outputs.store (output + first);
    }
}

float positionInWindow (int slot, float normalisedBase, float magnitude, float position) noexcept
{
    const float a = normalisedBase;
    const float halfWidth = (slot == sizeSlot ? 0.35f : 0.55f) * magnitude;
    float lo = a - halfWidth;
    float hi = a + halfWidth;

    // Fold the part of the window below 0 onto the top, at three quarters of its size...
    if (lo < 0.0f)
    {
        hi = std::min (hi + 0.75f * (-lo), 1.0f);
        lo = 0.0f;
    }

    const float up = std::min (hi, 1.0f) - a;

    // ...and the part above 1 onto the bottom.
    if (hi > 1.0f)
        lo = std::max (lo - 0.75f * (hi - 1.0f), 0.0f);

    const float p = std::clamp (position, -1.0f, 1.0f);
    const float result = p >= 0.0f ? a + up * p : a + (a - lo) * p;
    return std::clamp (result, 0.0f, 1.0f);
}

float AttenurandomizerBank::modulate (int slot, float normalisedBase) const noexcept
{
    if (!isValidSlot (slot))
        return normalisedBase;

    const float m = std::abs (amountSmoothed[slot]);

    if (m <= restingAmount)
        return normalisedBase;

    return positionInWindow (slot, normalisedBase, m, output[slot] / m);
}
