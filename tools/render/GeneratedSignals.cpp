// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneratedSignals.h"

#include <cmath>
#include <cstdint>

#include "engine/DspHelpers.h"

namespace
{
constexpr double beatsPerMinute = 110.0;
constexpr int stepsPerBar = 8; // eighth notes
constexpr float twoPi = juce::MathConstants<float>::twoPi;

int lengthInSamples (double seconds, double sampleRate)
{
    return juce::jmax (1, (int)std::round (seconds * sampleRate));
}

/** A pitch-swept sine thump: 140 Hz falling to 45 Hz within a few tens of ms. */
void addKick (float* out, int length, float sampleRate)
{
    float phase = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        const float t = (float)i / sampleRate;
        const float frequency = 45.0f + 95.0f * std::exp (-t / 0.03f);
        phase += twoPi * frequency / sampleRate;
        out[i] += 0.9f * std::sin (phase) * std::exp (-t / 0.22f);
    }
}

/** A noise burst over a short 185 Hz body. */
void addSnare (float* out, int length, float sampleRate, uint32_t& noiseState)
{
    for (int i = 0; i < length; ++i)
    {
        const float t = (float)i / sampleRate;
        const float body = 0.35f * std::sin (twoPi * 185.0f * t) * std::exp (-t / 0.05f);
        const float rattle = 0.45f * xorshiftNoise (noiseState) * std::exp (-t / 0.08f);
        out[i] += body + rattle;
    }
}

/** A tick of differentiated (bright) noise. */
void addHat (float* out, int length, float sampleRate, uint32_t& noiseState, float level)
{
    float previous = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        const float t = (float)i / sampleRate;
        const float noise = xorshiftNoise (noiseState);
        out[i] += level * (noise - previous) * std::exp (-t / 0.018f);
        previous = noise;
    }
}
} // namespace

juce::AudioBuffer<float> makeUnitImpulse (double seconds, double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, lengthInSamples (seconds, sampleRate));
    buffer.clear();

    for (int channel = 0; channel < 2; ++channel)
        buffer.setSample (channel, 0, 1.0f);

    return buffer;
}

juce::AudioBuffer<float> makeDrumPattern (double seconds, double sampleRate)
{
    const int numSamples = lengthInSamples (seconds, sampleRate);
    const int stepLength = (int)std::round (sampleRate * 60.0 / beatsPerMinute / 2.0);
    const auto rate = (float)sampleRate;
    uint32_t noiseState = 0x2545F491u;

    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    float* mono = buffer.getWritePointer (0);

    for (int step = 0, start = 0; start < numSamples; ++step, start += stepLength)
    {
        const int stepInBar = step % stepsPerBar;
        const int remaining = numSamples - start;

        // kick on beats 1 and 3 (plus a pickup before beat 3 of every other bar)
        if (stepInBar == 0 || stepInBar == 4 || (stepInBar == 3 && (step / stepsPerBar) % 2 == 1))
            addKick (mono + start, juce::jmin (remaining, (int)(0.6f * rate)), rate);

        // snare on beats 2 and 4
        if (stepInBar == 2 || stepInBar == 6)
            addSnare (mono + start, juce::jmin (remaining, (int)(0.35f * rate)), rate, noiseState);

        // hi-hat on every eighth, accented off the beat
        addHat (mono + start, juce::jmin (remaining, (int)(0.1f * rate)), rate, noiseState,
                stepInBar % 2 == 1 ? 0.22f : 0.12f);
    }

    buffer.applyGain (0, 0, numSamples, 0.5f / juce::jmax (1.0e-6f, buffer.getMagnitude (0, 0, numSamples)));
    buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
    return buffer;
}
