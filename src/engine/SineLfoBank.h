// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FastSine.h"
#include "PhaseSkip.h"

/** The eight slow sine oscillators that sweep the tank lines' delays, side by side. */
class SineLfoBank
{
public:
    static constexpr int numLfos = 8;

    /** Phases 0, eight rates in Hz (no allocation). A rate of 0 or below leaves its phase still. */
    void prepare (double newSampleRate, const float* newRatesHz) noexcept;

    /** Lane i: sin (phase i); then every phase advances by one sample. The sine
        is a polynomial accurate to about one ulp over the phase range.
    */
    template <typename LanesType>
    forcedinline LanesType next() noexcept
    {
        const auto phase = LanesType::load (phases);
        stepped (phase, LanesType::load (increments)).store (phases);
        return fastSin (phase);
    }

    /** Moves every phase on by numSamples samples, as that many calls of next() would. */
    template <typename LanesType = Lanes>
    void skip (int numSamples) noexcept
    {
        using L = LanesType;
        const auto increment = L::load (increments);
        const auto step = [&increment] (const L& phase) { return stepped (phase, increment); };
        skipPhases (L::load (phases), increment, 0.0f, twoPi, numSamples, step).store (phases);
    }

private:
    static constexpr float twoPi = 6.283185307179586f;

    /** One sample's step of the phases, back by 2 pi where they reach it (a phase is never -0). */
    template <typename LanesType>
    static forcedinline LanesType stepped (const LanesType& phase, const LanesType& increment) noexcept
    {
        const auto moved = phase + increment;
        return moved - select (moved >= twoPi, LanesType (twoPi), LanesType (0.0f));
    }

    double sampleRate = 44100.0;
    alignas (32) float phases[numLfos]{};
    alignas (32) float increments[numLfos]{};
};
