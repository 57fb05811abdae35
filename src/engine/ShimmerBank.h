#pragma once

#include <cstdint>

#include "DelayMemory.h"

/** Output band of a shimmer head for an interval: up-shifts get a brighter
    band (low-pass 3200 to 5000 Hz, DC blocker 55 to 100 Hz, gain 1.15),
    down-shifts a darker one (3200 down to 1350 Hz, 55 down to 24 Hz, 1.18).
*/
struct ShimmerBand
{
    float gain, lowpassCoeff, dcPole;
};

ShimmerBand shimmerBandFor (float semitones, float sampleRate) noexcept;

/** Per-sample phase change of a head: the delay changes by (1 - ratio)
    samples per sample, so the read pointer runs at ratio times the write
    speed; 0 for a window of one sample or less.
*/
float shimmerPhaseIncrement (float driftCents, float semitones, float window) noexcept;

/** The eight pitch-transposing heads of the shimmer section, head i serving
    FDN line i. Each is a delay line read by two taps half a period apart
    whose delays sweep at (1 - ratio) samples per sample, crossfaded by sine
    windows that are silent where a tap's delay jumps; a slow random drift of
    a few cents keeps the heads from locking, and a pitch-dependent DC blocker
    and double low-pass band-limit the result. Every per-head value is stored
    column-wise so one call handles the eight lines of a channel as vector
    code; only the loads of the tap points go one by one.
*/
class ShimmerBank
{
public:
    static constexpr int numHeads = 8;

    /** Prepares every head: the rate (8000 Hz or below means 44.1 kHz), and
        per head its start phase (0..1), crossfade window in ms and noise seed
        (eight values each). Clears the filters and sizes the 350 ms memories
        for numChannels channels. Allocates: call from prepareToPlay only.
    */
    void prepare (double sampleRate, int numChannels, const float* initialPhases, const float* windowsMs,
                  const uint32_t* seeds);

    /** Sets one head's interval in semitones (including its detune); its
        coefficients follow only when it moves by more than 1e-4. Audio thread.
    */
    void setSemitones (int head, float value) noexcept;

    /** out[i] = head i's transposed, band-limited answer to in[i] on a
        channel, after writing in[i] into head i's memory. Channels without
        memory copy in to out. Audio thread; no allocation.
    */
    void processLines (int channel, const float* in, float* out) noexcept;

    /** Once per sample after all channels: write position, drifts, phases. */
    void advance() noexcept;

    /** Output gain of a head's current band (1.15 up, 1.18 down). */
    float getGain (int head) const noexcept { return gain[head]; }

    /** Coefficient of a head's two output low-passes. */
    float getLowpassCoeff (int head) const noexcept { return lowpassCoeff[head]; }

    /** Pole of a head's output DC blocker. */
    float getDcPole (int head) const noexcept { return dcPole[head]; }

private:
    static constexpr int numFilterSlots = 4;

    void updateCoefficients (int head) noexcept;
    void updatePhaseIncrement (int head) noexcept;

    // Row channel * numHeads + head holds one head's memory of one channel.
    DelayMemory memory;
    int numChannels = 0;
    double sampleRate = 44100.0;

    float window[numHeads]{};
    float phase[numHeads]{};
    float phaseIncrement[numHeads]{};
    float semitones[numHeads]{12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.0f};
    uint32_t noiseState[numHeads]{};
    float driftCents[numHeads]{};
    float lowpassCoeff[numHeads]{};
    float dcPole[numHeads]{};
    float gain[numHeads]{};

    // Filter states per slot (channel & 3) and head.
    float lowpass1[numFilterSlots][numHeads]{};
    float lowpass2[numFilterSlots][numHeads]{};
    float dcPrevIn[numFilterSlots][numHeads]{};
    float dcOut[numFilterSlots][numHeads]{};
};
