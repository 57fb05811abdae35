#pragma once

#include <cstdint>

/** The drive stage inside the tank: one saturating cell per FDN line. */
class LoopSaturator
{
public:
    void prepare (double sampleRate);
    void setDrive (float amount, bool immediately) noexcept;
    void tick() noexcept;
    float process (int cell, int channel, float x) noexcept;
    void processLines (int channel, const float* in, float* out) noexcept;
    float getLoopGainFactor() const noexcept;

private:
    float loopGainFactor = 0.0f;
};
