// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>

#include <juce_core/juce_core.h>

#include "Lanes.h"

/** The program's one noise source: one xorshift32 step on a state owned by its
    user, mapped to a float in [-1, 1) in steps of 2^-23. Seeding every state in
    prepare keeps the whole output deterministic. For one state (uint32_t) or
    eight side by side.
*/
template <typename State>
forcedinline auto xorshiftNoise (State& state) noexcept
{
    state = state ^ shiftLeft (state, 13);
    state = state ^ shiftRightLogical (state, 17);
    state = state ^ shiftLeft (state, 5);
    return toFloats (state & 0xFFFFFF) * (1.0f / 8388608.0f) - 1.0f;
}

/** xorshiftNoise of a lane type's count of states side by side, kept in an
    array of uint32_t: the states step in place, the noise comes back in lanes.
*/
template <typename LanesType>
forcedinline LanesType xorshiftNoiseOf (uint32_t* states) noexcept
{
    auto noise = decltype (truncateToInts (LanesType{}))::load (reinterpret_cast<const int32_t*> (states));
    const LanesType step = xorshiftNoise (noise);
    noise.store (reinterpret_cast<int32_t*> (states));
    return step;
}

/** The four-point cubic (Catmull-Rom) between p1 (t = 0) and p2 (t = 1), for
    one value or eight lanes: its coefficients of t, t^2 and t^3, and p1.
    Kept, it gives every later point of the same curve without taking the
    coefficients again.
*/
template <typename Value>
struct CubicHermiteCurve
{
    Value c1, c2, c3, p1;

    static forcedinline CubicHermiteCurve through (const Value& p0, const Value& p1, const Value& p2,
                                                   const Value& p3) noexcept
    {
        return {0.5f * (p2 - p0), p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3, 1.5f * (p1 - p2) + 0.5f * (p3 - p0),
                p1};
    }

    forcedinline Value at (const Value& t) const noexcept { return ((c3 * t + c2) * t + c1) * t + p1; }
};

/** Four-point cubic (Catmull-Rom) interpolation between p1 (t = 0) and p2 (t = 1),
    for one value or eight lanes.
*/
template <typename Value>
forcedinline Value cubicHermite (const Value& p0, const Value& p1, const Value& p2, const Value& p3,
                                 const Value& t) noexcept
{
    return CubicHermiteCurve<Value>::through (p0, p1, p2, p3).at (t);
}

/** One step of a one-pole glide of value towards target, for one value or
    lanes. A glide stands still once its step rounds to nothing: at its
    target, or as near as the steps take it.
*/
template <typename Value>
forcedinline Value onePoleGlideStep (const Value& value, const Value& target, float coefficient) noexcept
{
    return value + (target - value) * coefficient;
}

/** One-pole smoothing coefficient for a time constant: 1 - e^(-1 / (seconds * sampleRate)). */
inline float onePoleTimeConstantCoeff (float seconds, float sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / (seconds * sampleRate));
}

/** Pole of a one-pole filter with a corner frequency: e^(-2 pi cornerHz / sampleRate). */
inline float onePolePole (float cornerHz, float sampleRate) noexcept
{
    return std::exp (-juce::MathConstants<float>::twoPi * cornerHz / sampleRate);
}

/** One-pole low-pass coefficient for a corner frequency: 1 - e^(-2 pi cornerHz / sampleRate). */
inline float onePoleLowpassCoeff (float cornerHz, float sampleRate) noexcept
{
    return 1.0f - onePolePole (cornerHz, sampleRate);
}
