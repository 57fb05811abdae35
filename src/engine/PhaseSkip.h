// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>

#include "Lanes.h"

/** The smallest of one value, or of eight lanes. */
forcedinline float smallestOf (float value) noexcept
{
    return value;
}

template <typename LanesType>
forcedinline float smallestOf (const LanesType& lanes) noexcept
{
    float smallest = lanes[0];

    for (int i = 1; i < LanesType::size; ++i)
        smallest = std::min (smallest, lanes[i]);

    return smallest;
}

/** Moves one phase or eight phases on by numSteps steps of their increments,
    giving what numSteps calls of step (the phases' own add and wrap) give,
    bit for bit. Floats are evenly spaced within each binade [2^e, 2^(e+1)):
    while a phase and its sums stay inside one, clear of the wrap, every
    rounded addition of the increment adds the same amount (the increment
    rounded to that spacing; never a tie, whose rounding would depend on the
    phase), so k steps add exactly k times that amount at once. Steps that
    leave a binade or wrap, and phases at 0 or too small to tell, are step's
    own. Every phase must lie in [low, high) with 0 <= low, or above high
    where step brings it back: such steps are step's own too.
*/
template <typename Value, typename Step>
Value skipPhases (Value phases, const Value& increments, float low, float high, int numSteps,
                  const Step& step) noexcept
{
    // At most this many steps at once, so that every count stays exact as a float.
    constexpr int mostStepsAtOnce = 1 << 20;
    constexpr int32_t exponentBits = 0x7f800000;

    while (numSteps > 0)
    {
        const Value binadeStart = floatsFromBits (bitsOf (phases) & exponentBits);
        const Value spacing = binadeStart * 0x1.0p-23f;
        const Value firstStep = phases + increments;
        const Value added = firstStep - phases; // exact: both lie on the phase's spacing

        // Sums that stay a spacing inside the binade and the range round to the spacing alone.
        const Value lowest = maximum (binadeStart, Value (low)) + spacing;
        const Value highest = minimum (binadeStart + binadeStart, Value (high)) - spacing;
        const auto regular = (phases > 0.0f) & (binadeStart >= 0x1.0p-100f) & (firstStep >= lowest) &
                             (firstStep <= highest) & (absolute (increments - added) < 0.5f * spacing);

        // How many more such steps the binade has room for; a little less than the
        // division gives, so that its rounding never gives one too many.
        const Value magnitude = absolute (added);
        const Value room = select (added >= 0.0f, highest - firstStep, firstStep - lowest);
        const Value further =
            select (magnitude > 0.0f, room / magnitude * (1.0f - 0x1.0p-22f), Value ((float)mostStepsAtOnce));
        const float fewest =
            smallestOf (select (regular, minimum (further, Value ((float)mostStepsAtOnce)), Value (-1.0f)));

        if (fewest < 0.0f)
        {
            phases = step (phases);
            --numSteps;
            continue;
        }

        const int numAtOnce = std::min (numSteps, 1 + (int)fewest);
        phases = phases + (float)numAtOnce * added;
        numSteps -= numAtOnce;

        // A run that ends short of the steps left ends at a binade's edge or
        // the wrap (or just before), so the next step is step's own.
        if (numSteps > 0)
        {
            phases = step (phases);
            --numSteps;
        }
    }

    return phases;
}
