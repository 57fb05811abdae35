// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "DelayMemory.h"

/** The variable pre-delay before the tank: one memory per channel with a
    shared write position. Delay changes glide with a 25 ms one-pole, so a
    moving PREDELAY bends the pitch instead of clicking.
*/
class PreDelayLine
{
public:
    /** Allocates and clears the memory for up to maximumDelayMs (message or audio
        thread before playback; allocates). A rate of 0 or below falls back to 44100 Hz.
    */
    void prepare (double newSampleRate, float maximumDelayMs, int numChannels);

    /** Sets the delay to glide to, in ms (clamped to 0 .. the maximum). With
        immediately the glide jumps there. Audio thread, no allocation.
    */
    void setTarget (float delayMs, bool immediately) noexcept;

    /** Where this sample's read lands: the same for every channel. */
    DelayReadPosition<float> readPosition() const noexcept
    {
        return memory.readPositions (std::min (longestDelay, currentDelay));
    }

    /** One sample of channel pair (2 pair, 2 pair + 1), in place, read at this
        sample's position: stores both inputs and replaces each with its
        delayed sample. Audio thread, no allocation.
    */
    forcedinline void processPair (int pair, float& even, float& odd,
                                   const DelayReadPosition<float>& position) noexcept
    {
        if (pair >= memory.getNumRows())
            return;

        const float inEven = even, inOdd = odd;

        // Below a tenth of a sample the line passes its input through.
        if (currentDelay >= 0.1f)
        {
            const float* before = memory.frame (pair, position.index);
            const float* after = before + 2;
            even = before[0] + (after[0] - before[0]) * position.fraction;
            odd = before[1] + (after[1] - before[1]) * position.fraction;
        }

        memory.writeFrame (pair, inEven, inOdd);
    }

    /** numSamples samples of numChannels channels in place (an even count:
        pairs), each read at its own position, then the glide and the write
        position move on: the same as processPair for every pair and advance,
        sample by sample. Eight samples go at once where their reads all reach
        back beyond them, or where the line passes them all through. Audio
        thread, no allocation.
    */
    template <typename LanesType>
    void processStretch (float* const* channels, int numChannels, int numSamples) noexcept;

    /** Once per sample after all channels: glides the delay and moves the write position. */
    void advance() noexcept
    {
        if (memory.getLength() <= 0)
            return;

        currentDelay += (targetDelay - currentDelay) * glideCoeff;
        memory.advance();
    }

    /** Moves on by numSamples samples of silence whose writes make no
        difference (the memory holds only silence): the delay glides on as
        numSamples calls of advance() would glide it.
    */
    void skipSilence (int numSamples) noexcept
    {
        if (memory.getLength() <= 0)
            return;

        // Once the glide stands still, every further step would leave it there.
        for (int i = 0; i < numSamples; ++i)
        {
            const float glided = currentDelay + (targetDelay - currentDelay) * glideCoeff;

            if (glided == currentDelay)
                break;

            currentDelay = glided;
        }

        memory.skip (numSamples);
    }

    /** The delay in use now, in samples. */
    float getCurrentDelaySamples() const noexcept { return currentDelay; }

private:
    /** processStretch for numSamples samples from offset, one sample at a time. */
    void processSampleBySample (float* const* channels, int numPairs, int offset, int numSamples) noexcept;

    DelayMemory<2> memory;
    float longestDelay = 0.0f; // length - 2
    double sampleRate = 44100.0;
    float maxDelayMs = 250.0f;
    float currentDelay = 0.0f;
    float targetDelay = 0.0f;
    float glideCoeff = 0.001f;
};

template <typename LanesType>
void PreDelayLine::processStretch (float* const* channels, int numChannels, int numSamples) noexcept
{
    using L = LanesType;
    const int numPairs = std::min (numChannels / 2, memory.getNumRows());
    const int length = memory.getLength();

    if (length <= 0)
        return;

    for (int offset = 0; offset < numSamples; offset += L::size)
    {
        if (numSamples - offset < L::size)
        {
            processSampleBySample (channels, numPairs, offset, numSamples - offset);
            break;
        }

        // The eight samples' delays, gliding sample by sample.
        float delays[L::size];
        float delay = currentDelay;
        bool passingThrough = true, reachingBeyond = true;

        for (auto& d : delays)
        {
            d = delay;
            passingThrough = passingThrough && delay < 0.1f;
            reachingBeyond = reachingBeyond && delay >= (float)(L::size + 1);
            delay += (targetDelay - delay) * glideCoeff;
        }

        if (!passingThrough && !reachingBeyond)
        {
            processSampleBySample (channels, numPairs, offset, L::size);
            continue;
        }

        const auto lane = laneIndicesOf (L{});
        const auto writePositions = memory.getWritePosition() + lane;
        const auto position =
            delayReadPosition (select (writePositions < length, writePositions, writePositions - length),
                               length, minimum (L (longestDelay), L::load (delays)));

        for (int pair = 0; pair < numPairs; ++pair)
        {
            float* samples[2]{channels[2 * pair] + offset, channels[2 * pair + 1] + offset};
            float frames[2 * L::size];

            for (int i = 0; i < L::size; ++i)
            {
                frames[2 * i] = samples[0][i];
                frames[2 * i + 1] = samples[1][i];
            }

            if (reachingBeyond)
            {
                for (int c = 0; c < 2; ++c)
                    memory.readLinear (pair, position, decltype (lane) (c)).store (samples[c]);
            }

            memory.writeSpan (pair, frames, L::size);
        }

        currentDelay = delay;
        memory.advance (L::size);
    }
}
