// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AllpassDiffuserBank.h"

/** The four all-pass diffusers that smear transients before the tank, in
    series on every channel. Their delays are fixed, and longer than a stretch
    of samples, so a stretch of one channel can pass the stages in series as
    vectors of consecutive samples (processStretch); processPair runs
    one sample of a channel pair instead. Each stage of each channel has a row
    of its own (row 4 channel + stage).
*/
class InputDiffuserBank
{
public:
    static constexpr int numStages = 4;

    /** The most samples processStretch takes at once. */
    static constexpr int maxStretch = 128;

    /** Allocates and clears length samples per stage and channel (not on the audio thread). */
    void prepare (int newLength, int numChannels);

    /** Sets the stages' delays in samples for even channels (row 0) and odd
        ones (row 1), each clamped to 0 .. length - 1. Once per prepare or reset.
    */
    void setDelays (const float (&delaysSamples)[2][numStages]) noexcept;

    /** Whether processStretch may take numSamples samples: every delay reaches
        further back than the stretch, so no stage reads what it writes.
    */
    bool canRunStretch (int numSamples) const noexcept
    {
        return memory.getNumRows() > 0 && numSamples <= maxStretch &&
               (float)(numSamples + 1) <= shortestDelay;
    }

    /** numSamples consecutive samples of one channel through its stages in
        series (in and out may be the same), all with coefficient g; the write
        position does not move (advance by numSamples after every channel).
        Needs canRunStretch. Audio thread, no allocation.
    */
    template <typename LanesType>
    void processStretch (int channel, const float* in, float* out, int numSamples, float g) noexcept;

    /** One sample of channel pair (2 pair, 2 pair + 1) through its stages in
        series, in place, all with coefficient g. Without memory the samples
        pass through. Audio thread, no allocation.
    */
    template <typename LanesType>
    forcedinline void processPair (int pair, float& even, float& odd, float g) noexcept;

    /** Once per sample after all channels, or by numSamples after a stretch. */
    void advance (int numSamples = 1) noexcept { memory.advance (numSamples); }

    /** Moves on by any number of samples without writing. */
    void skip (int numSamples) noexcept { memory.skip (numSamples); }

    /** The largest magnitude the last numSamples samples wrote into any diffuser. */
    float peakOfLatestWrites (int numSamples) const noexcept
    {
        return memory.peakOfLatestFrames (numSamples);
    }

private:
    /** The eight stage rows of a channel pair, lane by lane: even channel's stages, then odd one's. */
    int firstRowOf (int pair) const noexcept { return 2 * numStages * pair; }

    DelayMemory<1, maxStretch + 2> memory;
    float shortestDelay = 0.0f;
    alignas (32) float delays[2 * numStages]{};
    alignas (32) int32_t rowOffsets[2 * numStages]{}; // lane i: row i's samples from row 0's
};

template <typename LanesType>
void InputDiffuserBank::processStretch (int channel, const float* in, float* out, int numSamples,
                                        float g) noexcept
{
    using L = LanesType;
    const int parityRow = (channel & 1) * numStages;

    // Writes clear of the samples the guard copies copy (the first maxStretch + 2 and the last) go
    // straight in: the delays reach back further than the stretch, so no read lands on a sample the
    // stretch has written.
    const int writePosition = memory.getWritePosition();
    const bool clearOfGuards =
        writePosition >= maxStretch + 2 && writePosition + numSamples < memory.getLength();

    // Fixed delays: each stage's reads are consecutive samples at one fraction.
    const float* before[numStages];
    float fractions[numStages];
    float spanned[numStages][maxStretch];
    float* stored[numStages];

    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto position = memory.readPositions (delays[parityRow + stage]);
        const int row = numStages * channel + stage;
        before[stage] = memory.frame (row, position.index);
        fractions[stage] = position.fraction;
        stored[stage] = clearOfGuards ? memory.frame (row, writePosition) : spanned[stage];
    }

    // Eight samples at a time through the stages in series (each stage has a row of its own).
    int i = 0;

    for (; i + L::size <= numSamples; i += L::size)
    {
        L signal = L::load (in + i);

        for (int stage = 0; stage < numStages; ++stage)
        {
            const auto earlier = L::load (before[stage] + i);
            const auto delayed = earlier + (L::load (before[stage] + i + 1) - earlier) * fractions[stage];
            L storedHere;
            signal = allpassStep (signal, delayed, g, storedHere);
            storedHere.store (stored[stage] + i);
        }

        signal.store (out + i);
    }

    for (; i < numSamples; ++i)
    {
        float signal = in[i];

        for (int stage = 0; stage < numStages; ++stage)
        {
            const float* b = before[stage];
            const float delayed = b[i] + (b[i + 1] - b[i]) * fractions[stage];
            signal = allpassStep (signal, delayed, g, stored[stage][i]);
        }

        out[i] = signal;
    }

    if (!clearOfGuards)
        for (int stage = 0; stage < numStages; ++stage)
            memory.writeSpan (numStages * channel + stage, spanned[stage], numSamples);
}

template <typename LanesType>
forcedinline void InputDiffuserBank::processPair (int pair, float& even, float& odd, float g) noexcept
{
    using L = LanesType;
    using Ints = decltype (laneIndicesOf (L{}));
    const int firstRow = firstRowOf (pair);

    if (firstRow >= memory.getNumRows())
        return;

    // Each stage reads only its own memory, so every read comes before the writes.
    const auto position = memory.readPositions (L::load (delays));
    const auto rows = Ints::load (rowOffsets);
    const auto delayed = memory.readLinear (firstRow, position, rows);

    // Both channels run through their stages side by side: the signal sits
    // in lane 0 (even) and lane 4 (odd) and moves up one lane per stage,
    // leaving each stage's stored sample in that stage's lane.
    const auto stageOfLane = laneIndicesOf (delayed) & (numStages - 1);
    L signal = select (laneIndicesOf (delayed) < numStages, L (even), L (odd));
    L stored;

    for (int stage = 0; stage < numStages; ++stage)
    {
        L storedHere;
        signal = allpassStep (signal, delayed, g, storedHere);
        stored = stage == 0 ? storedHere : select (stageOfLane == stage, storedHere, stored);

        if (stage < numStages - 1)
            signal = shiftUpWithinHalves (signal);
    }

    float storedByRow[2 * numStages];
    stored.store (storedByRow);
    memory.writeAcrossRows (firstRow, storedByRow, 2 * numStages);

    even = signal[numStages - 1];
    odd = signal[2 * numStages - 1];
}
