// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DelayMemory.h"

/** The tank's eight delay lines: per channel one memory of frames of eight,
    line i in lane i, read with cubic interpolation at modulated delays and
    written once per sample with the recirculated signal.
*/
class FdnDelayLines
{
public:
    static constexpr int numLines = 8;

    /** Allocates and clears length frames per channel (not on the audio thread). */
    void prepare (int newLength, int numChannels);

    /** Lane i: line i's sample delaysSamples[i] behind the write position (clamped
        to 1 .. length - 3). Lines shorter than 4 samples, and channels without
        memory, read silence. Audio thread, no allocation.

        With framesAhead n it reads for the sample n after this one before
        the frames of this sample and the n - 1 after it are written: exact
        only while every delay exceeds n + 2 samples, so that no
        interpolation point reaches a frame still to be written (and for
        readCubicFollowing at least n + 4 samples, for the frame it loads
        ahead).
    */
    template <typename LanesType>
    forcedinline LanesType readCubic (int channel, const LanesType& delaysSamples,
                                      int framesAhead = 0) const noexcept
    {
        if (channel + LanesType::numChannels > numReadableChannels)
            return LanesType (0.0f);

        const auto delays = maximum (LanesType (1.0f), minimum (LanesType (longestDelay), delaysSamples));
        return memory.readCubic (channel, memory.readPositions (delays, framesAhead));
    }

    template <typename LanesType>
    using CubicTaps = DelayMemory<8, 3>::CubicTaps<LanesType>;

    /** readCubic for the overlapped reads, which move on one frame per call
        and never meet a frame written since the last call.
    */
    template <typename LanesType>
    forcedinline LanesType readCubicFollowing (int channel, const LanesType& delaysSamples, int framesAhead,
                                               CubicTaps<LanesType>& taps) const noexcept
    {
        if (channel + LanesType::numChannels > numReadableChannels)
            return LanesType (0.0f);

        const auto delays = maximum (LanesType (1.0f), minimum (LanesType (longestDelay), delaysSamples));
        return memory.readCubicFollowing (channel, memory.readPositions (delays, framesAhead), taps);
    }

    /** Stores lane i at line i's write position of a channel. */
    template <typename LanesType>
    forcedinline void write (int channel, const LanesType& values) noexcept
    {
        if (channel + LanesType::numChannels <= memory.getNumRows())
            memory.writeFrame (channel, values);
    }

    /** Once per sample after all channels. */
    void advance() noexcept { memory.advance(); }

    /** Moves on by numSamples samples without writing. */
    void skip (int numSamples) noexcept { memory.skip (numSamples); }

    /** The largest magnitude the last numSamples samples wrote into any line. */
    float peakOfLatestWrites (int numSamples) const noexcept
    {
        return memory.peakOfLatestFrames (numSamples);
    }

private:
    DelayMemory<8, 3>
        memory; // three guard frames after the end, for the frame readCubicFollowing loads ahead
    float longestDelay = 0.0f;   // length - 3
    int numReadableChannels = 0; // the rows, or none for lines shorter than 4 samples
};
