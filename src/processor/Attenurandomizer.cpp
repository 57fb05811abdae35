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

void AttenurandomizerBank::advance (int numSamples) noexcept
{
    int remaining = std::max (0, numSamples);

    // At rest an update changes nothing: only the count of samples moves on.
    if (isAtRest())
    {
        samplesSinceUpdate = (samplesSinceUpdate + remaining) % updateInterval;
        return;
    }

    while (remaining >= updateInterval - samplesSinceUpdate)
    {
        remaining -= updateInterval - samplesSinceUpdate;
        samplesSinceUpdate = 0;
        updateSlots();
    }

    samplesSinceUpdate += remaining;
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
        {
            for (int k = first; k < first + Lanes::size; ++k)
            {
                if ((takingPoint >> (k - first)) & 1)
                {
                    phase[k] -= 1.0f;
                    points[0][k] = points[1][k];
                    points[1][k] = points[2][k];
                    points[2][k] = points[3][k];
                    points[3][k] = nextRandomPoint (k);
                }
            }
        }

        const auto curvePhase = Lanes::load (phase + first);
        const auto y =
            cubicHermite (Lanes::load (points[0] + first), Lanes::load (points[1] + first),
                          Lanes::load (points[2] + first), Lanes::load (points[3] + first), curvePhase);
        const auto movingOutput = clampLanes (
            lastOutput + (absolute (smoothed) * y - lastOutput) * outputCoeff, Lanes (-1.0f), Lanes (1.0f));
        select (resting, restingOutput, movingOutput).store (output + first);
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
