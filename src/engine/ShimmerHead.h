#pragma once

#include <cstdint>

/** One pitch-shifting delay head of the shimmer section. */
class ShimmerHead
{
public:
    void prepare (double sampleRate, int numChannels, float initialPhase, float windowMs, uint32_t seed);
    void setSemitones (float value) noexcept;
    float process (int channel, float x) noexcept;
    void advance() noexcept;
};
