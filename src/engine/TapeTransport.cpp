#include "TapeTransport.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "DspHelpers.h"
#include "FastSine.h"
#include "VectorDispatch.h"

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

/** Adds an increment to a phase in radians, keeping it below 2 pi. */
float advancePhase (float phase, float increment) noexcept
{
    phase += increment;
    return phase >= twoPi ? phase - twoPi : phase;
}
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

    for (int v = 0; v < numVoices; ++v)
    {
        const auto& voice = voiceConstants[v];
        wowIncrement[v] = twoPi * voice.wowHz / fs;
        flutterIncrement[v] = twoPi * voice.flutterHz / fs;
        weaveIncrement[v] = twoPi * voice.weaveHz / fs;
        wowPhase[v] = voice.wowPhase;
        flutterPhase[v] = voice.flutterPhase;
        weavePhase[v] = voice.weavePhase;
        drift[v] = 0.0f;
        driftSmoothed[v] = 0.0f;
        drag[v] = 0.0f;
        dragSmoothed[v] = 0.0f;
        noiseState[v] = voice.seed;
    }

    for (int parity = 0; parity < 2; ++parity)
    {
        std::fill (std::begin (tapeLineOffsetMs[parity]), std::end (tapeLineOffsetMs[parity]), 0.0f);
        std::fill (std::begin (tapeDiffuserOffsetMs[parity]), std::end (tapeDiffuserOffsetMs[parity]), 0.0f);
    }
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
    for (int v = 0; v < numVoices; ++v)
    {
        drift[v] = std::clamp (0.996f * drift[v] + 0.004f * xorshiftNoise (noiseState[v]), -1.0f, 1.0f);

        if (dragThreshold > 0 && (int)(noiseState[v] >> 16) < dragThreshold)
        {
            const auto strength = (float)((noiseState[v] >> 8) & 0xFFu);
            drag[v] = std::max (drag[v], 0.55f + 0.45f * strength / 255.0f);
        }
    }
}

TALVENORISCO_EIGHT_LANES void TapeTransport::tick() noexcept
{
    if (std::abs (amountTarget - amount) > 1.0e-5f)
        amount += (amountTarget - amount) * amountCoeff;
    else
        amount = amountTarget;

    const float w = amount;
    const float a = w * w;

    // Tape off: no offsets, and every oscillator, drift and drag waits where it is.
    if (w <= 5.0e-4f)
    {
        for (int parity = 0; parity < 2; ++parity)
        {
            std::fill (std::begin (tapeLineOffsetMs[parity]), std::end (tapeLineOffsetMs[parity]), 0.0f);
            std::fill (std::begin (tapeDiffuserOffsetMs[parity]), std::end (tapeDiffuserOffsetMs[parity]),
                       0.0f);
        }
        return;
    }

    // Counting modulo 16 keeps the same update points without ever overflowing.
    tickCount = (tickCount + 1) & 15;

    for (int v = 0; v < numVoices; ++v)
    {
        wowPhase[v] = advancePhase (wowPhase[v], wowIncrement[v]);
        flutterPhase[v] = advancePhase (flutterPhase[v], flutterIncrement[v]);
        weavePhase[v] = advancePhase (weavePhase[v], weaveIncrement[v]);
    }

    if (tickCount == 0)
        updateDriftsAndDrags (dragThreshold (w));

    // Depths in ms grow with both W and W^2: gentle in the lower half, strong at the top.
    const float flutterDepth = 0.62f * a + 0.18f * w;
    const float driftDepth = 0.35f * w + 1.25f * a;
    const float wowDepth = 0.38f * w + 1.62f * a;
    const float dragDepth = 1.15f * a;
    const float weaveDepth = 0.14f * w + 0.36f * a;
    const float diffuserDepth = 0.055f * w + 0.045f * a;

    // Coefficients as locals: the compiler then knows the voice loop cannot
    // change them and turns its selects into vector code.
    const float dragKeep = 1.0f - dragReleaseCoeff;
    const float dragRise = dragAttackCoeff;
    const float dragFall = dragReleaseCoeff;
    const float driftGlide = driftCoeff;

    for (int v = 0; v < numVoices; ++v)
    {
        driftSmoothed[v] += (drift[v] - driftSmoothed[v]) * driftGlide;
        const float decayedDrag = drag[v] * dragKeep;
        const float newDrag = drag[v] > 1.0e-4f ? decayedDrag : 0.0f;
        drag[v] = newDrag;
        const float dragCoeff = newDrag > dragSmoothed[v] ? dragRise : dragFall;
        dragSmoothed[v] += (newDrag - dragSmoothed[v]) * dragCoeff;

        // Three sine/cosine pairs give all eight shapes through the double
        // and triple angle identities.
        const auto wowAngle = fastSinCos (wowPhase[v]);
        const auto weaveAngle = fastSinCos (weavePhase[v]);
        const auto flutterAngle = fastSinCos (flutterPhase[v]);

        const float wowDouble = 2.0f * wowAngle.sine * wowAngle.cosine;
        const float weaveDoubleSine = 2.0f * weaveAngle.sine * weaveAngle.cosine;
        const float weaveDoubleCosine = 1.0f - 2.0f * weaveAngle.sine * weaveAngle.sine;
        const float weaveAgainstWow = weaveDoubleCosine * wowAngle.cosine + weaveDoubleSine * wowAngle.sine;
        const float flutterTripleCosine =
            flutterAngle.cosine * (4.0f * flutterAngle.cosine * flutterAngle.cosine - 3.0f);
        const float flutterTripleSine =
            flutterAngle.sine * (3.0f - 4.0f * flutterAngle.sine * flutterAngle.sine);

        const float wow = wowAngle.sine + 0.25f * wowDouble;
        const float weave = weaveAngle.sine + 0.3f * weaveAgainstWow;

        const float driftTerm = driftDepth * driftSmoothed[v];
        const float wowTerm = wowDepth * wow;
        const float dragTerm = dragDepth * dragSmoothed[v];
        const float weaveTerm = weaveDepth * weave;

        // The parities share wow, drift and drag; flutter in quadrature, weave opposed.
        tapeLineOffsetMs[0][v] = flutterDepth * (flutterAngle.sine + 0.15f * flutterTripleCosine) +
                                 driftTerm + wowTerm + dragTerm + weaveTerm;
        tapeLineOffsetMs[1][v] = flutterDepth * (flutterAngle.cosine - 0.15f * flutterTripleSine) +
                                 driftTerm + wowTerm + dragTerm - weaveTerm;

        tapeDiffuserOffsetMs[0][v] = (weave + wow + driftSmoothed[v]) * diffuserDepth;
        tapeDiffuserOffsetMs[1][v] = (wow - weave + driftSmoothed[v]) * diffuserDepth;
    }
}
