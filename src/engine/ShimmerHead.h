#pragma once

#include <cstdint>

#include <juce_audio_basics/juce_audio_basics.h>

/** Cubic (Catmull-Rom) read of a circular memory of length samples at a
    fractional delay behind writePos: a delay of 0 returns memory[writePos],
    whole delays return stored samples. delaySamples must lie in 0 .. length.
*/
float readCircularCubic (const float* memory, int length, int writePos, float delaySamples) noexcept;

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
