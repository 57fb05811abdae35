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
    sampleRate = newSampleRate > 1000.0 ? newSampleRate : 44100.0;
    const auto updateRate = (float)(sampleRate / updateInterval);

    amountCoeff = onePoleTimeConstantCoeff (0.035f, updateRate);
    outputCoeff = onePoleTimeConstantCoeff (0.06f, updateRate);
    samplesSinceUpdate = 0;

    for (size_t k = 0; k < slots.size(); ++k)
    {
        auto& slot = slots[k];
        slot.rngState = slotConstants[k].seed;
        slot.gaussState = 0.0f;
        slot.phaseIncrement = 1.0f / (updateRate * slotConstants[k].periodSeconds);
        slot.phase = (float)k / 12.0f;
        slot.polarity = slotConstants[k].polarity;
        slot.bimodalState = 0.0f;
        slot.output = 0.0f;
        slot.points = {};
    }
}

void AttenurandomizerBank::setAmount (int slot, float amount, bool snap) noexcept
{
    if (!isValidSlot (slot))
        return;

    auto& s = slots[(size_t)slot];
    s.amountTarget = std::clamp (amount, -1.0f, 1.0f);

    if (snap)
        s.amountSmoothed = s.amountTarget;
}

void AttenurandomizerBank::advance (int numSamples) noexcept
{
    int remaining = std::max (0, numSamples);

    while (remaining >= updateInterval - samplesSinceUpdate)
    {
        remaining -= updateInterval - samplesSinceUpdate;
        samplesSinceUpdate = 0;

        for (auto& slot : slots)
            updateSlot (slot);
    }

    samplesSinceUpdate += remaining;
}

float AttenurandomizerBank::nextRandomPoint (Attenurandomizer& s) noexcept
{
    const float u1 = xorshiftNoise (s.rngState);
    const float u2 = xorshiftNoise (s.rngState);
    const float u3 = xorshiftNoise (s.rngState);
    const float u4 = xorshiftNoise (s.rngState);

    // Gaussian bloom: an averaged sum of uniforms, softly limited.
    s.gaussState = s.gaussState * 0.52f + (u1 + u2 + u3 + u4) * 0.5f * 0.48f;
    const float bloom = std::tanh (s.gaussState * 0.75f);

    // Bimodal edge chaos: a state pushed hard towards one side, which flips often.
    if (std::abs (xorshiftNoise (s.rngState)) > 0.24f)
        s.polarity = -s.polarity;

    const float u6 = xorshiftNoise (s.rngState);
    s.bimodalState = s.bimodalState * 0.25f + (std::abs (u6) * 0.24f + 0.74f) * s.polarity * 0.75f;
    const float edge =
        std::sin (std::clamp (s.bimodalState, -1.0f, 1.0f) * juce::MathConstants<float>::halfPi);

    return s.amountSmoothed >= 0.0f ? bloom : edge;
}

void AttenurandomizerBank::updateSlot (Attenurandomizer& s) noexcept
{
    if (std::abs (s.amountTarget - s.amountSmoothed) > 0.00001f)
        s.amountSmoothed += (s.amountTarget - s.amountSmoothed) * amountCoeff;
    else
        s.amountSmoothed = s.amountTarget;

    // Resting: fade the output and hold the curve where it is.
    if (std::abs (s.amountSmoothed) <= 0.0005f)
    {
        s.output *= 0.92f;

        if (std::abs (s.output) < 0.00001f)
            s.output = 0.0f;

        return;
    }

    s.phase += s.phaseIncrement;

    if (s.phase >= 1.0f)
    {
        s.phase -= 1.0f;
        s.points = {s.points[1], s.points[2], s.points[3], nextRandomPoint (s)};
    }

    const float y = cubicHermite (s.points[0], s.points[1], s.points[2], s.points[3], s.phase);
    s.output += (std::abs (s.amountSmoothed) * y - s.output) * outputCoeff;
    s.output = std::clamp (s.output, -1.0f, 1.0f);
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

    const auto& s = slots[(size_t)slot];
    const float m = std::abs (s.amountSmoothed);

    if (m <= 0.0005f)
        return normalisedBase;

    return positionInWindow (slot, normalisedBase, m, s.output / m);
}
