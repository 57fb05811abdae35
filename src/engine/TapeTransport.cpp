// SPDX-License-Identifier: GPL-3.0-or-later
#include "TapeTransport.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "DspHelpers.h"
#include "PhaseSkip.h"

namespace
{
struct VoiceConstants
{
    float wowHz, flutterHz, weaveHz;
    float wowPhase, flutterPhase, weavePhase;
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

int TapeTransport::dragThreshold (float w) noexcept
{
    const float excess = w - 0.25f;
    return w > 0.25f ? (int)(excess * excess * 42.0f) : 0;
}

void TapeTransport::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate <= 1000.0 ? 44100.0 : newSampleRate;
    const auto fs = (float)sampleRate;

    amountCoeff = onePoleTimeConstantCoeff (0.03f, fs);
    driftCoeff = onePoleTimeConstantCoeff (0.012f, fs);
    dragAttackCoeff = onePoleTimeConstantCoeff (0.028f, fs);
    dragReleaseCoeff = onePoleTimeConstantCoeff (0.26f, fs);
    tickCount = 0;
    dragsAtRest = true;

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
            const double angle = steps * (double)increment[v];
            stepCosine[steps][v] = (float)std::cos (angle);
            stepSine[steps][v] = (float)std::sin (angle);
        }

    takeBase<Lanes>();
}

void TapeTransport::Oscillators::skipBases (int numBases) noexcept
{
    // The bases' steps in closed form (a plain addition of phasesAtNextBase is
    // a step that does not wrap), voice by voice: a voice's wrap and binades
    // cost single steps of its own phase alone. A phase still at or above
    // 2 pi from its start is no regular step's, so it too steps on its own.
    for (int v = 0; v < numVoices; ++v)
    {
        const float voiceIncrement = increment[v];
        const auto step = [voiceIncrement] (float p) { return stepped (p, voiceIncrement); };
        phase[v] = skipPhases (phase[v], voiceIncrement, 0.0f, twoPi, numBases * ticksPerBase, step);
    }

    takeBase<Lanes>();
}

void TapeTransport::setAmount (float value, bool immediately) noexcept
{
    amountTarget = std::clamp (value, 0.0f, 1.0f);

    if (immediately)
    {
        amount = amountTarget;
        tick();
    }
}

void TapeTransport::updateDriftsAndDrags (int dragThreshold) noexcept
{
    // The walks of all voices side by side; std::clamp's choices are the minimum and maximum's.
    auto noise = LaneInts::load (reinterpret_cast<const int32_t*> (noiseState));
    const auto step = xorshiftNoise (noise);
    noise.store (reinterpret_cast<int32_t*> (noiseState));
    maximum (minimum (0.996f * Lanes::load (drift) + 0.004f * step, Lanes (1.0f)), Lanes (-1.0f))
        .store (drift);

    for (int v = 0; v < numVoices && dragThreshold > 0; ++v)
    {
        if ((int)(noiseState[v] >> 16) < dragThreshold)
        {
            const auto strength = (float)((noiseState[v] >> 8) & 0xFFu);
            drag[v] = std::max (drag[v], 0.55f + 0.45f * strength / 255.0f);
            dragsAtRest = false;
        }
    }

    // Once every drag has let go and its smoothing reached 0, the drag step may rest.
    if (!dragsAtRest)
        dragsAtRest = std::all_of (std::begin (drag), std::end (drag), [] (float d) { return d == 0.0f; }) &&
                      std::all_of (std::begin (dragSmoothed), std::end (dragSmoothed),
                                   [] (float d) { return d == 0.0f; });
}

void TapeTransport::clearOffsets() noexcept
{
    for (int parity = 0; parity < 2; ++parity)
    {
        std::fill (std::begin (tapeLineOffsetMs[parity]), std::end (tapeLineOffsetMs[parity]), 0.0f);
        std::fill (std::begin (tapeDiffuserOffsetMs[parity]), std::end (tapeDiffuserOffsetMs[parity]), 0.0f);
    }

    offsetsCleared = true;
}

void TapeTransport::skip (int numSamples) noexcept
{
    // Off and settled, a tick changes nothing.
    if (amount == amountTarget && amount <= 5.0e-4f && offsetsCleared)
        return;

    // Every tick but the last without the offsets, which only the last one's
    // count: the amount, walks and smoothers tick by tick, the oscillators
    // (which nothing else moves) in one go to the last base they passed.
    const int ticks = std::max (0, numSamples - 1);
    int basesPassed = 0;
    auto walks = Lanes::load (drift);
    auto smoothedDrift = Lanes::load (driftSmoothed);

    for (int i = 0; i < ticks; ++i)
    {
        // The amount glides toward its target without passing it, so while
        // both are on, every tick before the next base is on too and moves
        // only the amount and (while the drags rest) the drift smoothers.
        if (amount > 5.0e-4f && amountTarget > 5.0e-4f && dragsAtRest)
        {
            const int run = std::min (ticks - i, ticksPerBase - 1 - tickCount);

            // The amount's distance to its target never grows, so where the
            // run's last step still glides (rather than reaching the target),
            // every step before it did too.
            const float amountBefore = amount;
            float lastDistance = 0.0f;

            for (int k = 0; k < run; ++k)
            {
                lastDistance = amountTarget - amount;
                amount += lastDistance * amountCoeff;
                smoothedDrift = nextSmoothedDrift (smoothedDrift, walks);
            }

            if (run > 0 && !(std::abs (lastDistance) > 1.0e-5f))
            {
                amount = amountBefore;

                for (int k = 0; k < run; ++k)
                    glideAmount();
            }

            tickCount += run;
            i += run;

            if (i == ticks)
                break;
        }

        if (!updateAmount())
            continue;

        tickCount = (tickCount + 1) & 15;

        if (tickCount == 0)
        {
            updateDriftsAndDrags (dragThreshold (amount));
            walks = Lanes::load (drift);
            ++basesPassed;
        }

        smoothedDrift = nextSmoothedDrift (smoothedDrift, walks);

        if (!dragsAtRest)
            stepDrags<Lanes>();
    }

    smoothedDrift.store (driftSmoothed);

    if (basesPassed > 0)
        for (auto* oscillators : {&wow, &flutter, &weave})
            oscillators->skipBases (basesPassed);

    if (numSamples > 0)
        tick();
}
