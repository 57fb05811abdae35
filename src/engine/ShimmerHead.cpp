/*
 * Transposes audio by sweeping two crossfaded read taps through a per-channel delay memory, then
 * filters their sum. Preparation sizes and clears the state, and a new interval retunes both the
 * sweep speed and the output band. The channels share one write position and phase, which process
 * only reads and advance moves, so all channels of a sample must be processed before advance runs
 * once.
 */
#include "ShimmerHead.h"

#include <algorithm>
#include <cmath>

#include "FastSine.h"

ShimmerBand shimmerBandFor (float semitones, float sampleRate) noexcept
{
    // An octave either way reaches the ends of the band, and wider intervals stay there. At +6
    // semitones c is 0.5, which gives 4100 Hz and 77.5 Hz.
    const float c = std::clamp (semitones / 12.0f, -1.0f, 1.0f);
    float gain, lowpassHz, dcHz;

    if (c >= 0.0f)
    {
        gain = 1.15f;
        lowpassHz = 3200.0f + 1800.0f * c;
        dcHz = 55.0f + 45.0f * c;
    }
    else
    {
        gain = 1.18f;
        lowpassHz = 3200.0f - 1850.0f * std::abs (c);
        dcHz = 55.0f - 31.0f * std::abs (c);
    }

    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    return {gain, std::clamp (1.0f - std::exp (-twoPi * lowpassHz / sampleRate), 0.01f, 0.99f),
            std::clamp (std::exp (-twoPi * dcHz / sampleRate), 0.8f, 0.9995f)};
}

float shimmerPhaseIncrement (float driftCents, float semitones, float window) noexcept
{
    // 100 cents make a semitone, hence 0.01. At 12 semitones without drift the ratio is 2, so the
    // phase falls by 1 / window per sample.
    const float ratio = std::pow (2.0f, (0.01f * driftCents + semitones) / 12.0f);
    return window > 1.0f ? (1.0f - ratio) / window : 0.0f;
}

void ShimmerHead::prepare (double newSampleRate, int numChannels, float initialPhase, float windowMs,
                           uint32_t seed)
{
    sampleRate = newSampleRate <= 8000.0 ? 44100.0 : newSampleRate;
    const auto fs = (float)sampleRate;

    window = windowMs / 1000.0f * fs;
    length = std::max (8, (int)(0.35f * fs));
    writePos = 0;
    phase = initialPhase - std::floor (initialPhase);
    driftCents = 0.0f;
    // A xorshift generator never leaves state 0, so a zero seed is replaced.
    noiseState = seed != 0 ? seed : 0x9E3779B9u;

    std::fill (std::begin (lowpass1), std::end (lowpass1), 0.0f);
    std::fill (std::begin (lowpass2), std::end (lowpass2), 0.0f);
    std::fill (std::begin (dcPrevIn), std::end (dcPrevIn), 0.0f);
    std::fill (std::begin (dcOut), std::end (dcOut), 0.0f);

    updateCoefficients();

    // The last argument lets setSize keep an allocation that is already large enough, so old
    // samples may remain until the clear below.
    buffer.setSize (std::max (numChannels, 1), length + delayGuardSamples, false, false, true);
    buffer.clear();
}

void ShimmerHead::setSemitones (float value) noexcept
{
    // The comparison is with the last accepted value, so tiny moves add up to an update instead of
    // being lost.
    if (std::abs (value - semitones) > 1.0e-4f)
    {
        semitones = value;
        updateCoefficients();
    }
}

void ShimmerHead::updatePhaseIncrement() noexcept
{
    phaseIncrement = shimmerPhaseIncrement (driftCents, semitones, window);
}

void ShimmerHead::updateCoefficients() noexcept
{
    updatePhaseIncrement();
    const auto band = shimmerBandFor (semitones, (float)sampleRate);
    gain = band.gain;
    lowpassCoeff = band.lowpassCoeff;
    dcPole = band.dcPole;
}

float ShimmerHead::process (int channel, float x) noexcept
{
    if (channel >= buffer.getNumChannels() || length <= 0)
        return x;

    // Written before reading, so a read delay of 0 returns x.
    float* memory = buffer.getWritePointer (channel);
    writeGuarded (memory, length, writePos, x);

    // Odd channels run a quarter period later, so left and right crossfade at different points.
    float t = phase + ((channel & 1) != 0 ? 0.25f : 0.0f);
    if (t >= 1.0f)
        t -= 1.0f;

    float u = t + 0.5f;
    if (u >= 1.0f)
        u -= 1.0f;

    // Constant-power windows half a period apart, sin (pi t) and sin (pi u) =
    // |cos (pi t)|; each is silent where its tap's delay jumps.
    const auto windows = crossfadeWindows (t);
    const float s = readGuardedCubic (memory, length, writePos, t * window) * windows.sine +
                    readGuardedCubic (memory, length, writePos, u * window) * windows.cosine;

    const int j = channel & (numFilterSlots - 1);
    // A constant s cancels against dcPrevIn, leaving y to shrink by the factor dcPole each sample.
    const float y = (s + dcOut[j] - dcPrevIn[j]) * dcPole;
    dcPrevIn[j] = s;
    dcOut[j] = y;

    lowpass1[j] += (y - lowpass1[j]) * lowpassCoeff;
    lowpass2[j] += (lowpass1[j] - lowpass2[j]) * lowpassCoeff;
    return lowpass2[j] * gain;
}

void ShimmerHead::advance() noexcept
{
    if (++writePos >= length)
        writePos = 0;

    if (writePos % 64 == 0)
    {
        driftCents = std::clamp (0.995f * driftCents + 0.45f * xorshiftNoise (noiseState), -8.0f, 8.0f);
        updatePhaseIncrement();
    }

    // The step is negative for up-shifts. A tiny negative phase plus 1 can round to exactly 1.0f,
    // which process still wraps through its own t >= 1 test.
    phase += phaseIncrement;

    if (phase >= 1.0f)
        phase -= 1.0f;
    else if (phase < 0.0f)
        phase += 1.0f;
}
