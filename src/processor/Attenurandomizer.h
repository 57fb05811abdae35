#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ParameterIds.h"

/** State of one bipolar randomizer. A positive amount draws a bell-shaped
    wander around the set value, a negative one a wander that dwells near the
    edges of its window; the magnitude scales the output.
*/
struct Attenurandomizer
{
    float amountTarget = 0.0f;
    float amountSmoothed = 0.0f;
    std::array<float, 4> points{}; // p0 .. p3, p3 newest
    float phase = 0.0f;
    float phaseIncrement = 0.0001f;
    float gaussState = 0.0f;
    float polarity = 1.0f;
    float bimodalState = 0.0f;
    float output = 0.0f;
    uint32_t rngState = 0x13579BDFu;
};

/** Places a normalised base value inside a slot's randomizer window of
    half-width 0.55 m (0.35 m for SIZE), whose parts beyond 0 or 1 fold back
    at three quarters of their size: position +1 gives the window's top, -1
    its bottom, proportionally in between.
*/
float positionInWindow (int slot, float normalisedBase, float magnitude, float position) noexcept;

/** The twelve randomizers, updated at one sixteenth of the sample rate.
    Audio thread only; nothing here allocates.
*/
class AttenurandomizerBank
{
public:
    /** Restarts every slot from its seed for a sample rate; keeps the amounts. */
    void prepare (double newSampleRate) noexcept;

    /** Sets a slot's amount (clamped to [-1, 1]); with snap the smoothing jumps there too. */
    void setAmount (int slot, float amount, bool snap) noexcept;

    /** Moves the bank on by numSamples samples: every 16th sample since
        prepare updates all slots. Calling it once per block gives the same
        values as once per sample, as long as the bank is read and its amounts
        set only between calls.
    */
    void advance (int numSamples) noexcept;

    /** Moves a normalised base value (0..1) inside the slot's window by its current output. */
    float modulate (int slot, float normalisedBase) const noexcept;

    float getAmountSmoothed (int slot) const noexcept { return slots[(size_t)slot].amountSmoothed; }
    float getOutput (int slot) const noexcept { return slots[(size_t)slot].output; }

private:
    void updateSlot (Attenurandomizer& slot) noexcept;
    static float nextRandomPoint (Attenurandomizer& slot) noexcept;

    double sampleRate = 44100.0;
    float amountCoeff = 0.001f;
    float outputCoeff = 0.0005f;
    int samplesSinceUpdate = 0; // 0 .. 15
    std::array<Attenurandomizer, numSlots> slots{};
};
