// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllpassDiffuserBank.h"

void AllpassDiffuserBank::prepare (int newLength, int numChannels)
{
    memory.prepare (newLength, numChannels);
    longestDelay = (float)(memory.getLength() - 1);
}

DiffusionCoefficients diffusionCoefficients (float diffusion) noexcept
{
    if (diffusion <= 0.5f)
        return {2.0f * diffusion * 0.618f, 2.0f * diffusion * 0.42f};

    const float y = 2.0f * (diffusion - 0.5f);
    return {0.618f + 0.202f * y, 0.42f + 0.198f * y};
}
