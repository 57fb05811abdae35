#include "LoopSaturator.h"

void LoopSaturator::prepare (double) {}
void LoopSaturator::setDrive (float, bool) noexcept {}
void LoopSaturator::tick() noexcept {}
float LoopSaturator::process (int, int, float x) noexcept
{
    return x;
}

void LoopSaturator::processLines (int channel, const float* in, float* out) noexcept
{
    for (int i = 0; i < 8; ++i)
        out[i] = process (i, channel, in[i]);
}

float LoopSaturator::getLoopGainFactor() const noexcept
{
    return loopGainFactor;
}
