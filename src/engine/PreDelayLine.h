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
        const int row = 2 * pair;

        if (row >= memory.getNumRows())
            return;

        const float inputs[2]{even, odd};

        // Below a tenth of a sample the line passes its input through.
        if (currentDelay >= 0.1f)
        {
            even = readLinear (memory.frame (row, position.index), position.fraction);
            odd = readLinear (memory.frame (row + 1, position.index), position.fraction);
        }

        memory.writeAcrossRows (row, inputs, 2);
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

        currentDelay = onePoleGlideStep (currentDelay, targetDelay, glideCoeff);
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
            const float glided = onePoleGlideStep (currentDelay, targetDelay, glideCoeff);

            if (glided == currentDelay)
                break;

            currentDelay = glided;
        }

        memory.skip (numSamples);
    }

    /** The delay in use now, in samples. */
    float getCurrentDelaySamples() const noexcept { return currentDelay; }

private:
    /** Linear interpolation from the sample at before towards the next, for one sample or eight in a row. */
    template <typename Value>
    static forcedinline Value readLinear (const Value& before, const Value& after,
                                          const Value& fraction) noexcept
    {
        return before + (after - before) * fraction;
    }

    static forcedinline float readLinear (const float* before, float fraction) noexcept
    {
        return readLinear (before[0], before[1], fraction);
    }

    /** processStretch for numSamples samples from offset, one sample at a time. */
    void processSampleBySample (float* const* channels, int numPairs, int offset, int numSamples) noexcept;

    DelayMemory<1> memory;     // a row per channel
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
    using Ints = decltype (laneIndicesOf (L{}));
    const int numRows = std::min (numChannels / 2 * 2, memory.getNumRows());
    const int length = memory.getLength();

    if (length <= 0)
        return;

    for (int offset = 0; offset < numSamples; offset += L::size)
    {
        if (numSamples - offset < L::size)
        {
            processSampleBySample (channels, numRows / 2, offset, numSamples - offset);
            break;
        }

        // The eight samples' delays, gliding sample by sample (a delay at its target stays there).
        float delays[L::size];
        float delay = currentDelay;
        bool passingThrough = delay < 0.1f, reachingBeyond = delay >= (float)(L::size + 1);

        if (delay == targetDelay)
        {
            std::fill (delays, delays + L::size, delay);
        }
        else
        {
            for (auto& d : delays)
            {
                d = delay;
                passingThrough = passingThrough && delay < 0.1f;
                reachingBeyond = reachingBeyond && delay >= (float)(L::size + 1);
                delay = onePoleGlideStep (delay, targetDelay, glideCoeff);
            }
        }

        if (!passingThrough && !reachingBeyond)
        {
            processSampleBySample (channels, numRows / 2, offset, L::size);
            continue;
        }

        const auto lane = laneIndicesOf (L{});
        const int writePosition = memory.getWritePosition();
        const auto writePositions = writePosition + lane;
        const auto position =
            delayReadPosition (select (writePositions < length, writePositions, writePositions - length),
                               length, minimum (L (longestDelay), L::load (delays)));

        // Reads that move on by one sample per sample are two loads of eight in a row.
        const int first = position.index[0];
        const bool inARow = allLanes (position.index == first + lane);

        // Writes clear of the samples the guard copies copy (the first two and the last) go straight in.
        const bool clearOfGuards = writePosition >= 2 && writePosition + L::size < length;

        for (int row = 0; row < numRows; ++row)
        {
            float* samples = channels[row] + offset;
            const L x = L::load (samples);

            if (reachingBeyond)
            {
                const float* before = memory.frame (row, first);
                const L delayed = inARow
                                      ? readLinear (L::load (before), L::load (before + 1), position.fraction)
                                      : memory.readLinear (row, position, Ints (0));
                delayed.store (samples);
            }

            if (clearOfGuards)
            {
                x.store (memory.frame (row, writePosition));
            }
            else
            {
                float values[L::size];
                x.store (values);
                memory.writeSpan (row, values, L::size);
            }
        }

        currentDelay = delay;
        memory.advance (L::size);
    }
}
