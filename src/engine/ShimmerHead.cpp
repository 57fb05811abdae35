#include "ShimmerHead.h"

void ShimmerHead::prepare (double, int, float, float, uint32_t) {}
void ShimmerHead::setSemitones (float) noexcept {}
float ShimmerHead::process (int, float x) noexcept
{
    return x;
}
void ShimmerHead::advance() noexcept {}
