#pragma once

#include <cstdint>
#include <vector>

#include "ShimmerHead.h"

/** The eight shimmer heads of the tank side by side: head i transposes FDN
    line i exactly as a ShimmerHead does (two taps half a period apart,
    crossfaded by sine windows, a slow random drift, a pitch-dependent band
    limit), with every per-head value stored column-wise so one call handles
    all eight lines of a channel as vector code; only the tap reads stay
    scalar. The output is bit-identical to eight ShimmerHead objects.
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

    // One block for all memories: channel c, head h starts at (c * numHeads + h) * stride,
    // so the eight heads' reads are gathers from one base.
    std::vector<float> memories;
    int stride = 0;
    int numChannels = 0;
    int writePos = 0;
    int length = 0;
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
