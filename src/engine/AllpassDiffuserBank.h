// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DelayMemory.h"

/** The Schroeder all-pass step around a delayed sample: stores x - g * delayed
    and returns g * stored + delayed. At a coefficient of 0 it is a plain delay.
    For one sample or eight lanes alike.
*/
template <typename Value>
forcedinline Value allpassStep (const Value& x, const Value& delayed, float g, Value& stored) noexcept
{
    stored = x - g * delayed;
    return g * stored + delayed;
}

/** The eight in-loop all-pass diffusers of the tank, one per line, run side
    by side: one memory of frames of eight, one write position.
*/
class AllpassDiffuserBank
{
public:
    static constexpr int numDiffusers = 8;

    /** Allocates and clears length frames per channel (not on the audio thread). */
    void prepare (int newLength, int numChannels);

    template <typename LanesType>
    using LinearTaps = DelayMemory<8>::LinearTaps<LanesType>;

    /** One sample of one channel through every diffuser, lane i with delay
        delaysSamples[i] (clamped to 0 .. length - 1), all with coefficient g.
        Channels without memory pass through. Audio thread, no allocation.

        A caller that runs sample after sample may keep the last read's
        frames in taps, which spares loads and gives the same result.
    */
    template <typename LanesType>
    forcedinline LanesType process (int channel, const LanesType& in, const LanesType& delaysSamples, float g,
                                    LinearTaps<LanesType>* taps = nullptr) noexcept
    {
        if (channel + LanesType::numChannels > memory.getNumRows())
            return in;

        const auto delays = maximum (LanesType (0.0f), minimum (LanesType (longestDelay), delaysSamples));
        const auto position = memory.readPositions (delays);
        LanesType delayed;

        // From two frames back on, no read reaches the frame this sample writes.
        if (taps != nullptr && allLanes (delays >= LanesType (2.0f)))
        {
            delayed = memory.readLinearFollowing (channel, position, *taps);
        }
        else
        {
            delayed = memory.readLinear (channel, position);

            if (taps != nullptr)
                *taps = {}; // the next following read loads both its frames
        }

        // out is not const: returned as it is, it stays in registers, where a
        // const one was copied through memory on its way to the caller.
        LanesType stored;
        auto out = allpassStep (in, delayed, g, stored);
        memory.writeFrame (channel, stored);
        return out;
    }

    /** Once per sample after all channels. */
    void advance() noexcept { memory.advance(); }

    /** Moves on by numSamples samples without writing. */
    void skip (int numSamples) noexcept { memory.skip (numSamples); }

    /** The largest magnitude the last numSamples samples wrote into any diffuser. */
    float peakOfLatestWrites (int numSamples) const noexcept
    {
        return memory.peakOfLatestFrames (numSamples);
    }

private:
    DelayMemory<8> memory;
    float longestDelay = 0.0f; // length - 1
};

/** The all-pass coefficients that DIFFUSION (0..1) gives the input and the in-loop diffusers. */
struct DiffusionCoefficients
{
    float input = 0.0f;
    float loop = 0.0f;
};

/** 0 at 0; 0.618 and 0.42 at 0.5; 0.82 and 0.618 at 1. Evaluated once per block. */
DiffusionCoefficients diffusionCoefficients (float diffusion) noexcept;
