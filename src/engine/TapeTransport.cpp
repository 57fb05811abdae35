// SPDX-License-Identifier: GPL-3.0-or-later
#include "TapeTransport.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "DspHelpers.h"

namespace
{
// One row per voice: rates in Hz, start phases in radians. The rates differ from row to row, so
// the voices drift apart instead of swaying together.
struct VoiceConstants
{
    float wowHz, flutterHz, weaveHz;
    // Some start phases exceed 2 pi; stepped() takes off one turn per step, so 10.99557 comes down
    // to about 4.71 at once.
    float wowPhase, flutterPhase, weavePhase;
    // Must not be 0, a state that a xorshift generator never leaves.
    uint32_t seed;
};

// clang-format off
constexpr VoiceConstants voiceConstants[TapeTransport::numVoices] {
    { 0.23f,  5.81f, 0.83f, 0.0f,      0.0f,      0.0f,      0xA5B3C4D5u },
    { 0.31f,  6.73f, 1.07f, 0.785398f, 1.570796f, 0.981748f, 0x1F2E3D4Cu },
    { 0.37f,  7.49f, 1.31f, 1.570796f, 3.141592f, 1.963496f, 0x89ABCDEFu },
    { 0.43f,  8.21f, 1.57f, 2.356194f, 4.712388f, 2.945244f, 0x76543210u },
    { 0.51f,  9.17f, 1.79f, 3.141592f, 6.283184f, 3.926992f, 0xDEADBEEFu },
    { 0.59f, 10.09f, 1.97f, 3.92699f,  7.85398f,  4.90874f,  0xC0FFEE11u },
    { 0.67f, 10.87f, 2.23f, 4.712388f, 9.424776f, 5.890488f, 0xBA5EBA11u },
    { 0.73f, 11.63f, 2.41f, 5.497786f, 10.99557f, 6.872236f, 0xFEEDFACEu },
};
// clang-format on

constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

void TapeTransport::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate <= 1000.0 ? 44100.0 : newSampleRate;
    samplesPerMs = (float)newSampleRate / 1000.0f;
    const auto fs = (float)sampleRate;

    amountCoeff = onePoleTimeConstantCoeff (0.03f, fs);
    driftCoeff = onePoleTimeConstantCoeff (0.012f, fs);
    // A drag builds over about 28 ms and lets go over 260 ms; the release coefficient both decays
    // the drag and smooths its fall.
    dragAttackCoeff = onePoleTimeConstantCoeff (0.028f, fs);
    dragReleaseCoeff = onePoleTimeConstantCoeff (0.26f, fs);
    dragKept = 1.0f - dragReleaseCoeff;
    tickCount = 0;
    dragsAtRest = true;
    // The amount and its target survive prepare, so this state assumes nothing and lets the next
    // tick find out whether the tape is on.
    amountState = AmountState::moving;

    for (int v = 0; v < numVoices; ++v)
    {
        const auto& voice = voiceConstants[v];
        wow.increment[v] = twoPi * voice.wowHz / fs;
        flutter.increment[v] = twoPi * voice.flutterHz / fs;
        weave.increment[v] = twoPi * voice.weaveHz / fs;
        wow.phase[v] = voice.wowPhase;
        flutter.phase[v] = voice.flutterPhase;
        weave.phase[v] = voice.weavePhase;
        drift[v] = 0.0f;
        driftSmoothed[v] = 0.0f;
        drag[v] = 0.0f;
        dragSmoothed[v] = 0.0f;
        noiseState[v] = voice.seed;
    }

    // Needs the increments and phases set above, and tickCount at 0, where the base is taken.
    wow.prepare();
    flutter.prepare();
    weave.prepare();
    clearOffsets();
}

void TapeTransport::Oscillators::prepare() noexcept
{
    for (int steps = 0; steps < ticksPerBase; ++steps)
        for (int v = 0; v < numVoices; ++v)
        {
            // Multiplying in double rounds each entry once, where repeated adding would pile up
            // errors. Row 0 is cosine 1, sine 0: the base itself.
            const double angle = steps * (double)increment[v];
            stepCosine[steps][v] = (float)std::cos (angle);
            stepSine[steps][v] = (float)std::sin (angle);
        }

    // The first 15 active ticks turn this base on, before moveBase takes another.
    takeBase<Lanes>();
}

void TapeTransport::setAmount (float value, bool immediately) noexcept
{
    const float target = std::clamp (value, 0.0f, 1.0f);

    // The same target, set again with each block, leaves the steps as they were.
    if (target == amountTarget && !immediately)
        return;

    amountTarget = target;
    // Gliding from 0.5 to 0.2 cannot switch the tape off, but gliding to 0 can, so that needs the
    // state that checks.
    amountState = amount > 5.0e-4f && amountTarget > 5.0e-4f ? AmountState::glidingOn : AmountState::moving;

    // The tick after a jump sees no step, so the jump itself clears the
    // offsets (which the tick writes if on) and takes the depths.
    if (immediately)
    {
        amount = amountTarget;
        clearOffsets();
        depths = depthsFor<Lanes> (amount);
        // Finds the amount at its target and settles the state.
        tick();
    }
}

void TapeTransport::clearOffsets() noexcept
{
    for (int parity = 0; parity < 2; ++parity)
    {
        std::fill (std::begin (lineOffsetSamples[parity]), std::end (lineOffsetSamples[parity]), 0.0f);
        std::fill (std::begin (diffuserOffsetSamples[parity]), std::end (diffuserOffsetSamples[parity]),
                   0.0f);
    }
}
