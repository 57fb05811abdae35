// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReverseEngine.h"

#include "PhaseSkip.h"

void ReverseEngine::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    const int length = std::max (256, (int)std::ceil (4.2 * sampleRate) + 64);
    longestDelay = (float)(length - 4);
    memory.prepare (length, (std::max (2, numChannels) + 1) / 2 * 2);
    phase = 0.0f;

    mixRamp.reset (sampleRate, 0.04);
    mixRamp.setCurrentAndTargetValue (0.0f);
    mix = 0.0f;

    windowCoeff = onePoleTimeConstantCoeff (0.04f, (float)sampleRate);
    setWindowFromSize (1.0f, true);
}

float ReverseEngine::windowMsForSize (float size) noexcept
{
    const float s = juce::jlimit (0.1f, 20.0f, size);
    const float octaves = std::log (s) / 0.6931472f;
    return 160.0f + 1840.0f / (1.0f + std::exp (-1.8f * (octaves - 0.25f)));
}

void ReverseEngine::setWindowFromSize (float size, bool immediately) noexcept
{
    windowTarget = windowMsForSize (size) / 1000.0f * (float)sampleRate;

    if (immediately)
        window = windowTarget;
}

void ReverseEngine::setActive (bool shouldBeActive, bool immediately) noexcept
{
    const float target = shouldBeActive ? 1.0f : 0.0f;

    if (immediately)
    {
        mixRamp.setCurrentAndTargetValue (target);
        mix = target;
    }
    else
    {
        mixRamp.setTargetValue (target);
    }
}

void ReverseEngine::advanceWindowAndPhase (int numSamples) noexcept
{
    // A window that stands still stays there: the phase alone moves, by a constant step.
    if (windowStandsStill())
    {
        const float step = 1.0f / std::max (window, 100.0f);
        phase = skipPhases (phase, step, 0.0f, 1.0f, numSamples,
                            [step] (float value) { return wrapUnit (value + step); });
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        stepWindowAndPhase (window, phase);
}

void ReverseEngine::glideWindowAndPhase (float* phases, float* windows, int numSamples,
                                         int numValues) noexcept
{
    const bool windowStill = windowStandsStill();
    const float stillStep = 1.0f / std::max (window, 100.0f);
    float w = window, p = phase;

    for (int i = 0; i < numValues; ++i)
    {
        phases[i] = p;
        windows[i] = w;

        if (windowStill)
            p = wrapUnit (p + stillStep);
        else
            stepWindowAndPhase (w, p);

        if (i + 1 == numSamples)
        {
            window = w;
            phase = p;
        }
    }
}

void ReverseEngine::skipSilence (int numSamples, bool memoryIsSilent) noexcept
{
    static constexpr float silence[2 * maxStretch]{};
    int recorded = 0;

    // Beyond one memory length every frame holds silence already.
    if (!memoryIsSilent)
    {
        while (recorded < std::min (numSamples, memory.getLength()))
        {
            const int frames = std::min (maxStretch, numSamples - recorded);

            for (int pair = 0; pair < memory.getNumRows(); ++pair)
                memory.writeSpan (pair, silence, frames);

            memory.advance (frames);
            recorded += frames;
        }
    }

    memory.skip (numSamples - recorded);

    // While the mix and the window stand still, the phase alone moves, by a constant step.
    int i = 0;

    for (; i < numSamples && (mixRamp.isSmoothing() || !windowStandsStill()); ++i)
        stepGlides();

    if (i < numSamples)
    {
        mix = mixRamp.getNextValue();
        const float step = 1.0f / std::max (window, 100.0f);
        phase = skipPhases (phase, step, 0.0f, 1.0f, numSamples - i,
                            [step] (float value) { return wrapUnit (value + step); });
    }
}
