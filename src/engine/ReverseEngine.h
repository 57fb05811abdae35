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

        if (pair >= memory.getNumRows())
            return;

        const float inEven = even, inOdd = odd;
        memory.writeFrame (pair, inEven, inOdd);

        if (mix <= 1.0e-5f)
            return;

        const TapLanes<L> lanes;
        const auto faded = fadedTaps (pair, lanes, L (phase), L (window),
                                      decltype (lanes.channelOfLane) (memory.getWritePosition()));
        even = blend (inEven, faded[0], faded[1], mix);
        odd = blend (inOdd, faded[2], faded[3], mix);
    }

    /** The most samples processStretch takes at once. */
    static constexpr int maxStretch = 32;

    /** numSamples consecutive samples of numChannels channels (an even count:
        pairs), in place, then the stage moves on by numSamples: the same as
        processPair for every pair and advance, sample by sample, with the
        reads of two samples side by side. Audio thread, no allocation.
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
        window += (windowTarget - window) * windowCoeff;
        phase = wrapUnit (phase + 1.0f / std::max (window, 100.0f));
    }

    /** Lanes 0 to 3 of a read: the even channel's taps t and u, then the odd
        channel's, which runs a quarter cycle behind. Lane i reads sample
        channelOfLane[i] of a frame.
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

    /** The tap reads of a sample, faded by their windows: lanes as in TapLanes,
        phase, window and write position per lane.
    */
    template <typename LanesType, typename IntsType>
    forcedinline LanesType fadedTaps (int pair, const TapLanes<LanesType>& lanes, const LanesType& phases,
                                      const LanesType& windows, const IntsType& writePositions) const noexcept
    {
        using L = LanesType;
        const L t = wrapUnit (phases + lanes.phaseOffset);
        const L tap = select (lanes.isTapU, wrapUnit (t + 0.5f), t);
        const L delays = maximum (L (2.0f), minimum (L (longestDelay), 2.0f * tap * windows + 1.0f));
        const auto position = delayReadPosition (writePositions, memory.getLength(), delays);

        constexpr auto pi = juce::MathConstants<float>::pi;
        return memory.readCubic (pair, position, lanes.channelOfLane) * fastSin (pi * tap);
    }

    /** The blend of x and its reversed segment (the sum of a channel's two faded taps). */
    static forcedinline float blend (float x, float fadedT, float fadedU, float mixAmount) noexcept
    {
        const float reversed = (fadedT + fadedU) * 1.14f;
        return x + mixAmount * (reversed - x);
    }

    DelayMemory<2> memory;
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
void ReverseEngine::processStretch (float* const* channels, int numChannels, int numSamples) noexcept
{
    using L = LanesType;
    using Ints = decltype (laneIndicesOf (L{}));

    // The stage's glides, sample by sample (one more, so samples go in twos).
    float mixes[maxStretch + 1], phases[maxStretch + 1], windows[maxStretch + 1];
    bool anyReversed = false;

    for (int i = 0; i < numSamples; ++i)
    {
        mixes[i] = mix;
        phases[i] = phase;
        windows[i] = window;
        anyReversed = anyReversed || mix > 1.0e-5f;
        stepGlides();
    }

    mixes[numSamples] = mix;
    phases[numSamples] = phase;
    windows[numSamples] = window;

    const TapLanes<L> lanes;
    const auto secondSample = (laneIndicesOf (L{}) & 4) == 4;
    const int numPairs = std::min (numChannels / 2, memory.getNumRows());

    for (int pair = 0; pair < numPairs; ++pair)
    {
        float* even = channels[2 * pair];
        float* odd = channels[2 * pair + 1];

        // Every input of the stretch is recorded first: each read reaches at
        // least two samples back and never as far as the samples still to come.
        float frames[2 * maxStretch];

        for (int i = 0; i < numSamples; ++i)
        {
            frames[2 * i] = even[i];
            frames[2 * i + 1] = odd[i];
        }

        memory.writeSpan (pair, frames, numSamples);

        if (!anyReversed)
            continue;

        for (int i = 0; i < numSamples; i += 2)
        {
            int writePositions[2]{memory.getWritePosition() + i, memory.getWritePosition() + i + 1};

            for (auto& position : writePositions)
                position -= position >= memory.getLength() ? memory.getLength() : 0;

            const auto faded =
                fadedTaps (pair, lanes, select (secondSample, L (phases[i + 1]), L (phases[i])),
                           select (secondSample, L (windows[i + 1]), L (windows[i])),
                           select (secondSample, Ints (writePositions[1]), Ints (writePositions[0])));

            for (int s = 0; s < 2 && i + s < numSamples; ++s)
            {
                if (mixes[i + s] > 1.0e-5f)
                {
                    even[i + s] = blend (even[i + s], faded[4 * s], faded[4 * s + 1], mixes[i + s]);
                    odd[i + s] = blend (odd[i + s], faded[4 * s + 2], faded[4 * s + 3], mixes[i + s]);
                }
            }
        }
    }

    memory.advance (numSamples);
}
