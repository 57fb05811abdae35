// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreDelayLine.h"

void PreDelayLine::prepare (double newSampleRate, float maximumDelayMs, int numChannels)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    maxDelayMs = maximumDelayMs;
    const int length = std::max (64, (int)std::ceil ((maximumDelayMs + 5.0) / 1000.0 * sampleRate) + 16);

    longestDelay = (float)(length - 2);
    memory.prepare (length, (std::max (2, numChannels) + 1) / 2 * 2);

    currentDelay = targetDelay;

    const float glideSamples = 0.025f * (float)sampleRate;
    glideCoeff = glideSamples > 1.0f ? 1.0f / glideSamples : 1.0f;
}

void PreDelayLine::setTarget (float delayMs, bool immediately) noexcept
{
    targetDelay = juce::jlimit (0.0f, maxDelayMs, delayMs) / 1000.0f * (float)sampleRate;

    if (immediately)
        currentDelay = targetDelay;
}

void PreDelayLine::processSampleBySample (float* const* channels, int numPairs, int offset,
                                          int numSamples) noexcept
{
    for (int i = offset; i < offset + numSamples; ++i)
    {
        const auto position = readPosition();

        for (int pair = 0; pair < numPairs; ++pair)
            processPair (pair, channels[2 * pair][i], channels[2 * pair + 1][i], position);

        advance();
    }
}
