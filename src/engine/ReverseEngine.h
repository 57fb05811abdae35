// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "DelayMemory.h"
#include "FastSine.h"

/** The REVERSE stage: two taps run backwards through the recent signal at
    normal speed, each playing one window-long segment in reverse under a sine
    fade, half a cycle apart so they cross at constant power. The window
    follows SIZE. The memory is written all the time, so switching on plays
    material from before the switch at once.
*/
class ReverseEngine
{
public:
    /** Allocates and clears 4.2 s per channel (not on the audio thread); mix 0,
        window for SIZE 1. A rate of 0 or below falls back to 44100 Hz.
    */
    void prepare (double newSampleRate, int numChannels);

    /** Window length for an effective SIZE; with immediately the 40 ms glide jumps. Once per block. */
    void setWindowFromSize (float size, bool immediately) noexcept;

    /** Ramps the reverse mix to 1 or 0 over 40 ms, or jumps there with immediately. Once per block. */
    void setActive (bool shouldBeActive, bool immediately) noexcept;

    /** Window length in ms for a SIZE value: a logistic curve in octaves of SIZE, 163 .. 1998.8 ms. */
    static float windowMsForSize (float size) noexcept;

    /** One sample of channel pair (2 pair, 2 pair + 1), in place: records both
        inputs and replaces each with its blend with its reversed segment.
        Audio thread, no allocation.
    */
    template <typename LanesType>
    forcedinline void processPair (int pair, float& even, float& odd) noexcept
    {
        using L = LanesType;
        const int row = 2 * pair;

        if (row >= memory.getNumRows())
            return;

        const float inputs[2]{even, odd};
        memory.writeAcrossRows (row, inputs, 2);

        if (mix <= 1.0e-5f)
            return;

        const TapLanes<L> lanes;
        const L t = wrapUnit (phase + lanes.phaseOffset);
        const L taps = select (lanes.isTapU, wrapUnit (t + 0.5f), t);
        const auto fades = crossfadeWindows (t); // as in processRun
        const auto position =
            tapReadPositions (decltype (lanes.channelOfLane) (memory.getWritePosition()), taps, L (window));
        const auto faded = memory.readCubic (row, position, lanes.channelOfLane * memory.getRowStride()) *
                           select (lanes.isTapU, fades.cosine, fades.sine);
        even = blend (inputs[0], segmentOf (faded[0], faded[1]), mix);
        odd = blend (inputs[1], segmentOf (faded[2], faded[3]), mix);
    }

    /** The most samples processStretch takes at once. */
    static constexpr int maxStretch = 128;

    /** processStretch's samples side by side: the lanes of a value. */
    static constexpr int runLength = 8;

    /** numSamples consecutive samples of numChannels channels (an even count:
        pairs), in place, then the stage moves on by numSamples: the same as
        processPair for every pair and advance, sample by sample, with each
        tap's reads of eight samples side by side. Audio thread, no allocation.
    */
    template <typename LanesType>
    void processStretch (float* const* channels, int numChannels, int numSamples) noexcept;

    /** Once per sample after all channels: steps the mix ramp, the window glide and the phase. */
    void advance() noexcept
    {
        stepGlides();
        memory.advance();
    }

    /** Moves on by numSamples samples of silent input, as processPair with
        silence and advance() would: records silence (unless the memory holds
        only silence already) and steps the glides and the phase.
    */
    void skipSilence (int numSamples, bool memoryIsSilent) noexcept;

    /** Whether the reversed segments are heard or fading. */
    bool isPlaying() const noexcept { return mix > 1.0e-5f || mixRamp.isSmoothing(); }

    /** The memory's length in samples. */
    int getMemoryLength() const noexcept { return memory.getLength(); }

    /** The largest magnitude the last numSamples samples recorded. */
    float peakOfLatestWrites (int numSamples) const noexcept
    {
        return memory.peakOfLatestFrames (numSamples);
    }

private:
    /** One sample's step of the mix ramp, the window glide and the phase. */
    void stepGlides() noexcept
    {
        mix = mixRamp.getNextValue();
        stepWindowAndPhase (window, phase);
    }

    /** Whether the window stands still: at its target, or so close that a
        step rounds to no change (from there it would never move again).
    */
    bool windowStandsStill() const noexcept
    {
        return onePoleGlideStep (window, windowTarget, windowCoeff) == window;
    }

    /** One sample's step of a window glide and of its phase. */
    forcedinline void stepWindowAndPhase (float& windowToStep, float& phaseToStep) const noexcept
    {
        windowToStep = onePoleGlideStep (windowToStep, windowTarget, windowCoeff);
        phaseToStep = wrapUnit (phaseToStep + 1.0f / std::max (windowToStep, 100.0f));
    }

    /** Lanes 0 to 3 of a sample's read: the even channel's taps t and u, then
        the odd channel's, which runs a quarter cycle behind.
    */
    template <typename LanesType>
    struct TapLanes
    {
        decltype (laneIndicesOf (LanesType{})) channelOfLane, isTapU;
        LanesType phaseOffset;

        TapLanes()
        {
            const auto lane = laneIndicesOf (LanesType{});
            channelOfLane = shiftRightLogical (lane & 2, 1);
            isTapU = (lane & 1) == 1;
            phaseOffset = select (channelOfLane == 1, LanesType (0.25f), LanesType (0.0f));
        }
    };

    /** Where taps at phases taps (0 .. 1) read: 1 to 2 window + 1 samples behind
        the write position, kept inside the memory.
    */
    template <typename LanesType, typename IntsType>
    forcedinline DelayReadPosition<LanesType> tapReadPositions (const IntsType& writePositions,
                                                                const LanesType& taps,
                                                                const LanesType& windows) const noexcept
    {
        using L = LanesType;
        const L delays = maximum (L (2.0f), minimum (L (longestDelay), 2.0f * taps * windows + 1.0f));
        return delayReadPosition (writePositions, memory.getLength(), delays);
    }

    /** One tap of one channel over eight samples, faded by fades: lane i holds sample
        7 - i of the run, the latest first. A tap runs backwards through the
        memory at normal speed, so from lane to lane its read usually moves on
        by one frame: its four frames are then four loads of consecutive
        samples instead of gathers.
    */
    template <typename LanesType, typename IntsType>
    forcedinline LanesType fadedTapRun (int row, const IntsType& writePositions, const LanesType& taps,
                                        const LanesType& windows, const LanesType& fades) const noexcept
    {
        using L = LanesType;
        const auto position = tapReadPositions (writePositions, taps, windows);
        const int first = position.index[0];
        L frames[4];

        if (allLanes (position.index == first + laneIndicesOf (taps)))
        {
            const float* before = memory.frame (row, first - 1);

            for (int k = 0; k < 4; ++k)
                frames[k] = L::load (before + k);
        }
        else
        {
            for (int k = 0; k < 4; ++k)
                frames[k] = memory.template gather<L> (row, position.index, k - 1, IntsType (0));
        }

        return cubicHermite (frames[0], frames[1], frames[2], frames[3], position.fraction) * fades;
    }

    /** A channel's reversed segment: the sum of its two faded taps, made up for the crossfade. */
    template <typename Value>
    static forcedinline Value segmentOf (const Value& fadedT, const Value& fadedU) noexcept
    {
        return (fadedT + fadedU) * 1.14f;
    }

    /** The blend of x and its reversed segment. */
    template <typename Value>
    static forcedinline Value blend (const Value& x, const Value& segment, const Value& mixAmount) noexcept
    {
        return x + mixAmount * (segment - x);
    }

    /** Where no sample of a stretch is reversed: numSamples steps of the window glide and the phase. */
    void advanceWindowAndPhase (int numSamples) noexcept;

    /** numSamples steps of the window glide and the phase, the values before
        each step in phases and windows; then on to numValues values on copies
        (lanes past a stretch).
    */
    void glideWindowAndPhase (float* phases, float* windows, int numSamples, int numValues) noexcept;

    /** One run of eight samples of a channel pair (rows row and row + 1) in
        place, count of them in the channels, with the mix, phase and window
        of each sample.
    */
    template <typename LanesType>
    forcedinline void processRun (int row, float* const (&samples)[2], int count, const float* mixes,
                                  const float* phases, const float* windows, int firstWritePosition) noexcept;

    DelayMemory<1> memory;     // a row per channel
    float longestDelay = 0.0f; // length - 4
    double sampleRate = 44100.0;
    float window = 0.0f;
    float windowTarget = 0.0f;
    float windowCoeff = 1.0f;
    juce::SmoothedValue<float> mixRamp;
    float mix = 0.0f;
    float phase = 0.0f;
};

template <typename LanesType>
forcedinline void ReverseEngine::processRun (int row, float* const (&samples)[2], int count,
                                             const float* mixes, const float* phases, const float* windows,
                                             int firstWritePosition) noexcept
{
    using L = LanesType;
    using Ints = decltype (laneIndicesOf (L{}));
    const L mixesOfRun = L::load (mixes);
    const auto reversing = mixesOfRun > 1.0e-5f;

    if (!anyLane (reversing))
        return;

    // The taps read with the latest sample in lane 0 (see fadedTapRun): lane i takes lane i ^ 7, which is 7 -
    // i.
    const auto latestFirst = [] (const L& x) { return swapNeighbours (swapPairs (swapHalves (x))); };
    const L phasesOfRun = latestFirst (L::load (phases)), windowsOfRun = latestFirst (L::load (windows));
    const Ints unwrapped = (firstWritePosition + runLength - 1) - laneIndicesOf (L{});
    const Ints writePositions =
        select (unwrapped < memory.getLength(), unwrapped, unwrapped - memory.getLength());

    for (int c = 0; c < 2; ++c)
    {
        const L t = wrapUnit (phasesOfRun + (c == 0 ? 0.0f : 0.25f));
        // The fades: sin (pi t), and for tap u half a cycle on, |cos (pi t)|, from one evaluation.
        const auto fades = crossfadeWindows (t);
        const L segment = latestFirst (segmentOf (
            fadedTapRun (row + c, writePositions, t, windowsOfRun, fades.sine),
            fadedTapRun (row + c, writePositions, wrapUnit (t + 0.5f), windowsOfRun, fades.cosine)));

        float padded[runLength]{};

        if (count < runLength)
            std::copy (samples[c], samples[c] + count, padded);

        const L x = L::load (count < runLength ? padded : samples[c]);
        const L y = select (reversing, blend (x, segment, mixesOfRun), x);

        if (count < runLength)
        {
            y.store (padded);
            std::copy (padded, padded + count, samples[c]);
        }
        else
        {
            y.store (samples[c]);
        }
    }
}

template <typename LanesType>
void ReverseEngine::processStretch (float* const* channels, int numChannels, int numSamples) noexcept
{
    using L = LanesType;
    static_assert (L::size == runLength);
    const int numRows = std::min (numChannels / 2 * 2, memory.getNumRows());

    // Every input of the stretch is recorded first: each read reaches at
    // least two samples back and never as far as the samples still to come.
    for (int k = 0; k < numRows; ++k)
        memory.writeSpan (k, channels[k], numSamples);

    // Nothing to hear: the mix stays at or below 1e-5 (a settled ramp gives its target at every step).
    if (!mixRamp.isSmoothing() && mix <= 1.0e-5f && mixRamp.getTargetValue() <= 1.0e-5f)
    {
        mix = mixRamp.getTargetValue();
        advanceWindowAndPhase (numSamples);
        memory.advance (numSamples);
        return;
    }

    // The stage's glides, sample by sample, on to whole runs of eight (the
    // values past the stretch only fill the lanes of its last run).
    const int numValues = (numSamples + runLength - 1) / runLength * runLength;
    float mixes[maxStretch + runLength]{}, phases[maxStretch + runLength], windows[maxStretch + runLength];
    int i = 0;

    for (; i < numSamples && mixRamp.isSmoothing(); ++i)
    {
        mixes[i] = mix;
        mix = mixRamp.getNextValue();
    }

    if (i < numSamples)
    {
        // A settled ramp gives its target at every step.
        mixes[i] = mix;
        mix = mixRamp.getTargetValue();
        std::fill (mixes + i + 1, mixes + numSamples, mix);
    }

    glideWindowAndPhase (phases, windows, numSamples, numValues);

    for (int row = 0; row < numRows; row += 2)
    {
        for (int start = 0; start < numSamples; start += runLength)
        {
            float* const samples[2]{channels[row] + start, channels[row + 1] + start};
            processRun<L> (row, samples, std::min (runLength, numSamples - start), mixes + start,
                           phases + start, windows + start, memory.getWritePosition() + start);
        }
    }

    memory.advance (numSamples);
}
