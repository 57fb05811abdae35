// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "Lanes.h"

/** Whether a condition holds for one value, or for every lane of eight. */
forcedinline bool holdsEverywhere (bool condition) noexcept
{
    return condition;
}

forcedinline bool holdsEverywhere (const LaneInts& condition) noexcept
{
    return allLanes (condition);
}

/** Moves one phase or eight phases on by numSteps steps of their increments, giving what
    numSteps calls of step (the phases' own add and wrap) give: runs of eight
    steps that no lane's wrap can fall into are plain additions, which is all
    step does there; the steps near a wrap are step's own.
    Every phase must lie in [low, high).
*/
template <typename Value, typename Step>
Value skipPhases (Value phases, const Value& increments, float low, float high, int numSteps,
                  const Step& step) noexcept
{
    constexpr int run = 8;

    // Nine increments from a phase, kept this far inside the range, bound
    // where eight rounded additions can end.
    const auto reach = increments * (float)(run + 1);
    const float margin =
        16.0f * std::numeric_limits<float>::epsilon() * std::max (std::abs (low), std::abs (high));
    int i = 0;

    while (i < numSteps)
    {
        const auto end = phases + reach;

        if (i + run <= numSteps && holdsEverywhere ((end < high - margin) | (increments <= 0.0f)) &&
            holdsEverywhere ((end >= low + margin) | (increments >= 0.0f)))
        {
            for (int k = 0; k < run; ++k)
                phases = phases + increments;

            i += run;
        }
        else
        {
            phases = step (phases);
            ++i;
        }
    }

    return phases;
}
