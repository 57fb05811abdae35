// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputDiffuserBank.h"

void InputDiffuserBank::prepare (int newLength, int numChannels)
{
    memory.prepare (newLength, (numChannels + 1) / 2 * 2 * numStages);

    // Lane i of a channel pair's reads goes to row i of the pair.
    for (int lane = 0; lane < 2 * numStages; ++lane)
        rowOffsets[lane] = lane * memory.getRowStride();
}

void InputDiffuserBank::setDelays (const float (&delaysSamples)[2][numStages]) noexcept
{
    const float longestDelay = (float)(memory.getLength() - 1);
    shortestDelay = longestDelay;

    for (int row = 0; row < 2; ++row)
    {
        for (int stage = 0; stage < numStages; ++stage)
        {
            const float delay = std::max (0.0f, std::min (longestDelay, delaysSamples[row][stage]));
            delays[row * numStages + stage] = delay;
            shortestDelay = std::min (shortestDelay, delay);
        }
    }
}
