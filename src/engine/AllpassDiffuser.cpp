#include "AllpassDiffuser.h"

void AllpassDiffuser::prepare (int newLength, int numChannels)
{
    length = std::max (0, newLength);
    writePos = 0;
    longestDelay = (float)(length - 1);
    memory.prepare (length, numChannels);
}

DiffusionCoefficients diffusionCoefficients (float diffusion) noexcept
{
    if (diffusion <= 0.5f)
        return {2.0f * diffusion * 0.618f, 2.0f * diffusion * 0.42f};

    const float y = 2.0f * (diffusion - 0.5f);
    return {0.618f + 0.202f * y, 0.42f + 0.198f * y};
}
