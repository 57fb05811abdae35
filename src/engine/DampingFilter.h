#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

/** The damping of one tank line: a one-pole high-pass (LOWCUT) followed by a
    one-pole low-pass (HIGHCUT). Both act on every pass through the loop, so
    their effect compounds with each recirculation.
*/
class DampingFilter
{
public:
    /** Sizes and zeroes the per-channel states and sets 20 Hz / 14 kHz (allocates).
        A rate of 1000 Hz or below falls back to 44100 Hz.
    */
    void prepare (double newSampleRate, int newNumChannels);

    /** Sets the corners in Hz, clamped to 10..1200 and 200..0.49 fs. Moves
        smaller than 0.01 Hz (low) and 0.1 Hz (high) are ignored. Audio thread,
        once per block, no allocation.
    */
    void setCutoffs (float lowHz, float highHz) noexcept;

    /** One sample of one channel: high-pass, then low-pass. */
    float process (int channel, float x) noexcept
    {
        if ((unsigned int)channel >= (unsigned int)numChannels)
            return x;

        float out;
        processEach<1> (this, channel, &x, &out);
        return out;
    }

    /** out[i] = filters[i].process (channel, in[i]) for a bank of filters run side
        by side; the filters of a bank are prepared for the same channels.
    */
    template <size_t numFilters>
    static void processEach (DampingFilter* filters, int channel, const float* in, float* out) noexcept
    {
        ChannelState* states[numFilters];
        float hpGain[numFilters], hpPole[numFilters], lpCoeff[numFilters];
        float hpLastInput[numFilters], hpState[numFilters], lpState[numFilters];

        for (size_t i = 0; i < numFilters; ++i)
        {
            if ((unsigned int)channel >= (unsigned int)filters[i].numChannels)
            {
                std::copy (in, in + numFilters, out);
                return;
            }

            states[i] = &filters[i].states[(std::size_t)channel];
            hpGain[i] = filters[i].hpGain;
            hpPole[i] = filters[i].hpPole;
            lpCoeff[i] = filters[i].lpCoeff;
            hpLastInput[i] = states[i]->hpLastInput;
            hpState[i] = states[i]->hpState;
            lpState[i] = states[i]->lpState;
        }

        for (size_t i = 0; i < numFilters; ++i)
        {
            hpState[i] = flushTiny (hpGain[i] * (in[i] - hpLastInput[i]) + hpPole[i] * hpState[i]);
            lpState[i] = flushTiny (lpState[i] + (hpState[i] - lpState[i]) * lpCoeff[i]);
            out[i] = lpState[i];
        }

        for (size_t i = 0; i < numFilters; ++i)
            *states[i] = {in[i], hpState[i], lpState[i]};
    }

private:
    /** One channel's filter memory, kept together so a sample touches one place. */
    struct ChannelState
    {
        float hpLastInput = 0.0f;
        float hpState = 0.0f;
        float lpState = 0.0f;
    };

    static float flushTiny (float x) noexcept { return std::abs (x) < 1.0e-25f ? 0.0f : x; }

    double sampleRate = 44100.0;
    float lowCutHz = -1.0f;
    float highCutHz = -1.0f;
    float hpPole = 0.0f;
    float hpGain = 0.5f;
    float lpCoeff = 1.0f;
    std::vector<ChannelState> states;
    int numChannels = 0; // states.size(), kept as a plain count for the per-sample check
};
