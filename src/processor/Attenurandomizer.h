// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ParameterIds.h"
#include "engine/DspHelpers.h"
#include "engine/Lanes.h"

/** Places a normalised base value inside a slot's randomizer window of
    half-width 0.55 m (0.35 m for SIZE), whose parts beyond 0 or 1 fold back
    at three quarters of their size: position +1 gives the window's top, -1
    its bottom, proportionally in between.
*/
float positionInWindow (int slot, float normalisedBase, float magnitude, float position) noexcept;

/** The twelve randomizers, updated at one sixteenth of the sample rate. Each
    is bipolar: a positive amount draws a bell-shaped wander around the set
    value, a negative one a wander that dwells near the edges of its window;
    the magnitude scales the output. Their states are stored column-wise, so
    one update runs the slots side by side. Audio thread only; nothing here
    allocates.
*/
class AttenurandomizerBank
{
public:
    /** Restarts every slot from its seed for a sample rate; keeps the amounts. */
    void prepare (double newSampleRate) noexcept;

    /** Sets a slot's amount (clamped to [-1, 1]); with snap the smoothing jumps there too. */
    void setAmount (int slot, float amount, bool snap) noexcept;

    /** Moves the bank on by numSamples samples: every 16th sample since
        prepare updates all slots. Calling it once per block gives the same
        values as once per sample, as long as the bank is read and its amounts
        set only between calls.
    */
    void advance (int numSamples) noexcept;

    /** Moves a normalised base value (0..1) inside the slot's window by its current output. */
    float modulate (int slot, float normalisedBase) const noexcept;

    float getAmountSmoothed (int slot) const noexcept { return amountSmoothed[slot]; }
    float getOutput (int slot) const noexcept { return output[slot]; }

private:
    /** The slots in whole groups of eight lanes; the ones beyond the twelfth rest at amount 0. */
    static constexpr int numLaneSlots = (numSlots + Lanes::size - 1) / Lanes::size * Lanes::size;

    /** Below this amount a slot rests: its output fades and its curve holds. */
    static constexpr float restingAmount = 0.0005f;

    /** Whether every slot rests at its amount with a silent output, so that an update changes nothing. */
    bool isAtRest() const noexcept;

    /** Whether every amount has reached its target and every resting slot's output is silent:
        then an update only runs the moving slots' curves and outputs on.
    */
    bool isSettled() const noexcept;

    /** One update of every slot: amount glide, curve, output. */
    void updateSlots() noexcept;

    /** numUpdates updates of a settled bank, each giving what updateSlots gives. */
    void updateSettledSlots (int numUpdates) noexcept;

    /** The curves of eight slots from first, with the coefficients kept from
        when each slot took its last point.
    */
    forcedinline CubicHermiteCurve<Lanes> curvesFrom (int first) const noexcept;

    /** An output's step toward its slot's curve scaled by gain, clamped to [-1, 1]. */
    forcedinline Lanes nextOutput (const Lanes& lastOutput, const Lanes& gain,
                                   const Lanes& curveValue) const noexcept;

    /** Each slot from first whose bit is set in lanes takes the next point of its curve. */
    void takePoints (int first, int lanes) noexcept;

    /** The next random point of a slot's curve: bell-shaped or edge-seeking by the sign of its amount. */
    float nextRandomPoint (int slot) noexcept;

    float amountCoeff = 0.001f;
    float outputCoeff = 0.0005f;
    int samplesSinceUpdate = 0; // 0 .. 15

    alignas (32) float amountTarget[numLaneSlots]{};
    alignas (32) float amountSmoothed[numLaneSlots]{};
    alignas (32) float points[4][numLaneSlots]{}; // p0 .. p3 of the curve, p3 newest
    alignas (32) float curve[3][numLaneSlots]{};  // its cubic's coefficients of t, t^2 and t^3
    alignas (32) float phase[numLaneSlots]{};
    alignas (32) float phaseIncrement[numLaneSlots]{};
    alignas (32) float output[numLaneSlots]{};
    float gaussState[numLaneSlots]{};
    float polarity[numLaneSlots]{};
    float bimodalState[numLaneSlots]{};
    uint32_t rngState[numLaneSlots]{};
};
