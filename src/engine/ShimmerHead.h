#pragma once

#include <cstdint>

#include <juce_audio_basics/juce_audio_basics.h>

#include "DspHelpers.h"

/** Samples a guarded circular memory holds beyond its length: a copy of its
    last sample before the first, and copies of its first three after the
    last, so a four-point read never wraps an index.
*/
constexpr int delayGuardSamples = 4;

/** Stores x at a position (0 .. length - 1) of a guarded circular memory of
    length + delayGuardSamples floats, keeping the guard copies current.
*/
inline void writeGuarded (float* memory, int length, int position, float x) noexcept
{
    // Logical sample k lives at memory[k + 1].
    memory[position + 1] = x;

    if (position == length - 1)
        memory[0] = x;

    if (position < delayGuardSamples - 1)
        memory[length + 1 + position] = x;
}

/** Where a read at a fractional delay behind writePos falls in a circular
    memory of length samples: the whole sample (0 .. length - 1) and the
    fraction towards the next. delaySamples must lie in 0 .. length. Written
    with selects rather than branches, so a loop of them vectorises.
*/
struct DelayPosition
{
    int index;
    float fraction;
};

inline DelayPosition delayPosition (int length, int writePos, float delaySamples) noexcept
{
    const float position = (float)writePos - delaySamples;
    const float raised = position + (float)length;
    const float lowered = position - (float)length;
    const float p = position < 0.0f ? raised : (position >= (float)length ? lowered : position);

    // A position a hair below 0 wraps to exactly length in float, which is
    // position 0: take the fraction (0 then) before wrapping the index, or
    // the cubic would be evaluated at t = length.
    const int truncated = (int)p;
    const float fraction = p - (float)truncated;
    return {truncated >= length ? 0 : truncated, fraction};
}

/** Cubic (Catmull-Rom) read of a guarded circular memory at a fractional
    delay behind writePos: a delay of 0 returns the sample at writePos, whole
    delays return stored samples. delaySamples must lie in 0 .. length.
*/
inline float readGuardedCubic (const float* memory, int length, int writePos, float delaySamples) noexcept
{
    const auto position = delayPosition (length, writePos, delaySamples);

    // memory[index] holds logical sample index - 1.
    const float* points = memory + position.index;
    return cubicHermite (points[0], points[1], points[2], points[3], position.fraction);
}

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

/** One pitch-transposing head of the shimmer section: a delay line read by
    two taps half a period apart whose delays sweep at (1 - ratio) samples per
    sample, crossfaded by sine windows that are silent where a tap's delay
    jumps. A slow random drift of a few cents keeps the heads from locking,
    and a pitch-dependent DC blocker and double low-pass band-limit the result.
*/
class ShimmerHead
{
public:
    /** Sets the rate (8000 Hz or below means 44.1 kHz), the crossfade window
        in ms, the start phase (0..1) and noise seed, clears the filters and
        sizes the 350 ms memory for numChannels channels. Allocates: call from
        prepareToPlay only.
    */
    void prepare (double sampleRate, int numChannels, float initialPhase, float windowMs, uint32_t seed);

    /** Sets the interval in semitones (including the head's detune); the
        coefficients follow only when it moves by more than 1e-4. Audio thread.
    */
    void setSemitones (float value) noexcept;

    /** Writes x into the channel's memory and returns the transposed,
        band-limited sample. Channels without memory return x. Audio thread.
    */
    float process (int channel, float x) noexcept;

    /** Once per sample after all channels: write position, drift, phase. */
    void advance() noexcept;

    /** Output gain of the current band (1.15 for up-shifts, 1.18 for down-shifts). */
    float getGain() const noexcept { return gain; }

    /** Coefficient of the two output low-passes. */
    float getLowpassCoeff() const noexcept { return lowpassCoeff; }

    /** Pole of the output DC blocker. */
    float getDcPole() const noexcept { return dcPole; }

private:
    static constexpr int numFilterSlots = 4;

    void updateCoefficients() noexcept;
    void updatePhaseIncrement() noexcept;

    juce::AudioBuffer<float> buffer;
    int writePos = 0;
    int length = 0;
    double sampleRate = 44100.0;
    float window = 0.0f;
    float phase = 0.0f;
    float phaseIncrement = 0.0f;
    float semitones = 12.0f;
    uint32_t noiseState = 0x9E3779B9u;
    float driftCents = 0.0f;
    float lowpassCoeff = 0.5f;
    float dcPole = 0.99f;
    float gain = 1.0f;
    float lowpass1[numFilterSlots]{};
    float lowpass2[numFilterSlots]{};
    float dcPrevIn[numFilterSlots]{};
    float dcOut[numFilterSlots]{};
};
