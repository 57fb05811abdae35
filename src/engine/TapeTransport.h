#pragma once

#include <cstdint>

/** An unsteady tape transport: eight voices, one per tank line, each with a
    motor wow, a scrape flutter, an azimuth weave, a random drift and rare
    capstan drag events. Produces per-sample delay offsets in milliseconds for
    the line reads and (smaller) the in-loop diffusers, separately for the two
    channel parities: flutter in quadrature and opposite weave widen the image.

    Voices are stored column-wise so the per-sample oscillator work vectorises.
*/
class TapeTransport
{
public:
    static constexpr int numVoices = 8;

    /** Drag events per 65536 drift updates at a WARP amount w: none below about 0.4043, 23 at 1. */
    static int dragThreshold (float w) noexcept;

    /** Sets the rate (1000 Hz or below means 44.1 kHz), the voice constants,
        and clears drifts, drags and offsets. Allocates nothing.
    */
    void prepare (double sampleRate) noexcept;

    /** Sets the WARP target (clamped to 0 .. 1); the amount glides there over
        30 ms, or jumps and runs one tick when immediately is set. Audio thread.
    */
    void setAmount (float value, bool immediately) noexcept;

    /** Once per sample after the channels; the offsets serve the next sample. */
    void tick() noexcept;

    /** Offsets in ms added to the eight FDN read delays of a channel parity. */
    const float* getLineOffsetsMs (int parity) const noexcept { return tapeLineOffsetMs[parity & 1]; }

    /** Offsets in ms added to the eight in-loop diffuser delays of a channel parity. */
    const float* getDiffuserOffsetsMs (int parity) const noexcept { return tapeDiffuserOffsetMs[parity & 1]; }

private:
    void updateDriftsAndDrags (int dragThreshold) noexcept;

    double sampleRate = 44100.0;
    float amountTarget = 0.0f;
    float amount = 0.0f;
    float amountCoeff = 0.0f;
    float driftCoeff = 0.0f;
    float dragAttackCoeff = 0.0f;
    float dragReleaseCoeff = 0.0f;
    int tickCount = 0;

    float wowPhase[numVoices]{};
    float wowIncrement[numVoices]{};
    float flutterPhase[numVoices]{};
    float flutterIncrement[numVoices]{};
    float weavePhase[numVoices]{};
    float weaveIncrement[numVoices]{};
    float drift[numVoices]{};
    float driftSmoothed[numVoices]{};
    float drag[numVoices]{};
    float dragSmoothed[numVoices]{};
    uint32_t noiseState[numVoices]{};

    float tapeLineOffsetMs[2][numVoices]{};
    float tapeDiffuserOffsetMs[2][numVoices]{};
};
