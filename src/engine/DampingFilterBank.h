// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "Lanes.h"

/** The damping of the tank's eight lines, side by side: for each line a
    one-pole high-pass (LOWCUT) followed by a one-pole low-pass (HIGHCUT).
    Both act on every pass through the loop, so their effect compounds with
    each recirculation.
*/
class DampingFilterBank
{
public:
    static constexpr int numFilters = 8;

    /** Sizes and zeroes the per-channel states and sets every filter to 20 Hz /
        14 kHz (allocates). A rate of 1000 Hz or below falls back to 44100 Hz.
    */
    void prepare (double newSampleRate, int newNumChannels);

    /** Sets one filter's corners in Hz, clamped to 10..1200 and 200..0.49 fs.
        Moves smaller than 0.01 Hz (low) and 0.1 Hz (high) are ignored. Audio
        thread, once per block, no allocation.
    */
    void setCutoffs (int filter, float lowHz, float highHz) noexcept;

    /** One sample of one channel through every filter (lane i through filter
        i): high-pass, then low-pass; or of a channel pair from an even
        channel in sixteen lanes. Channels without state pass through.
    */
    template <typename LanesType>
    forcedinline LanesType process (int channel, const LanesType& x) noexcept
    {
        if ((unsigned int)channel + LanesType::numChannels > (unsigned int)numChannels)
            return x;

        auto& state = states[(size_t)channel / 2];
        const int first = (channel & 1) * numFilters;
        const auto lastInput = LanesType::load (state.hpLastInput + first);
        const auto lastHighPass = LanesType::load (state.hpState + first);
        const auto lastLowPass = LanesType::load (state.lpState + first);

        const auto highPass = flushTiny (LanesType::loadRepeated (hpGain) * (x - lastInput) +
                                         LanesType::loadRepeated (hpPole) * lastHighPass);
        const auto lowPass =
            flushTiny (lastLowPass + (highPass - lastLowPass) * LanesType::loadRepeated (lpCoeff));

        x.store (state.hpLastInput + first);
        highPass.store (state.hpState + first);
        lowPass.store (state.lpState + first);
        return lowPass;
    }

private:
    /** A channel pair's filter memories: the even channel's filter i in
        entry i, the odd channel's in entry numFilters + i.
    */
    struct PairState
    {
        alignas (64) float hpLastInput[2 * numFilters]{};
        alignas (64) float hpState[2 * numFilters]{};
        alignas (64) float lpState[2 * numFilters]{};
    };

    /** Flushes denormal tails to 0 below 1e-25, beside the block's flush-to-zero mode. */
    template <typename LanesType>
    static forcedinline LanesType flushTiny (const LanesType& x) noexcept
    {
        return select (absolute (x) < 1.0e-25f, LanesType (0.0f), x);
    }

    double sampleRate = 44100.0;
    float lowCutHz[numFilters]{};
    float highCutHz[numFilters]{};
    alignas (32) float hpPole[numFilters]{};
    alignas (32) float hpGain[numFilters]{};
    alignas (32) float lpCoeff[numFilters]{};
    std::vector<PairState> states;
    int numChannels = 0; // the prepared count, two per entry of states
};
