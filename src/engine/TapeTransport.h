#pragma once

/** Tape-style delay offsets for the tank's lines and in-loop diffusers. */
class TapeTransport
{
public:
    void prepare (double sampleRate);
    void setAmount (float value, bool immediately) noexcept;
    void tick() noexcept;
    const float* getLineOffsetsMs (int parity) const noexcept { return tapeLineOffsetMs[parity & 1]; }
    const float* getDiffuserOffsetsMs (int parity) const noexcept { return tapeDiffuserOffsetMs[parity & 1]; }

private:
    float tapeLineOffsetMs[2][8]{};
    float tapeDiffuserOffsetMs[2][8]{};
};
