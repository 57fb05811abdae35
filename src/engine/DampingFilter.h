#pragma once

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
    void prepare (double newSampleRate, int numChannels);

    /** Sets the corners in Hz, clamped to 10..1200 and 200..0.49 fs. Moves
        smaller than 0.01 Hz (low) and 0.1 Hz (high) are ignored. Audio thread,
        once per block, no allocation.
    */
    void setCutoffs (float lowHz, float highHz) noexcept;

    /** One sample of one channel: high-pass, then low-pass. */
    float process (int channel, float x) noexcept
    {
        if (!hasChannel (channel))
            return x;

        float out;
        processEach<1> (this, channel, &x, &out);
        return out;
    }

    /** One sample of one channel through numFilters filters side by side, filter
        i with in[i]: the same as out[i] = filters[i].process (channel, in[i]),
        with the arithmetic running across the filters at once.
    */
    template <size_t numFilters>
    static void processEach (DampingFilter* filters, int channel, const float* in, float* out) noexcept
    {
        const auto c = (std::size_t)channel;
        float hpGain[numFilters], hpPole[numFilters], lpCoeff[numFilters];
        float hpLastInput[numFilters], hpState[numFilters], lpState[numFilters];

        for (size_t i = 0; i < numFilters; ++i)
        {
            if (!filters[i].hasChannel (channel))
            {
                for (size_t j = 0; j < numFilters; ++j)
                    out[j] = filters[j].process (channel, in[j]);

                return;
            }

            hpGain[i] = filters[i].hpGain;
            hpPole[i] = filters[i].hpPole;
            lpCoeff[i] = filters[i].lpCoeff;
            hpLastInput[i] = filters[i].hpLastInput[c];
            hpState[i] = filters[i].hpState[c];
            lpState[i] = filters[i].lpState[c];
        }

        for (size_t i = 0; i < numFilters; ++i)
        {
            const float hp = hpGain[i] * (in[i] - hpLastInput[i]) + hpPole[i] * hpState[i];
            hpState[i] = flushTiny (hp);
            lpState[i] = flushTiny (lpState[i] + (hpState[i] - lpState[i]) * lpCoeff[i]);
            out[i] = lpState[i];
        }

        for (size_t i = 0; i < numFilters; ++i)
        {
            filters[i].hpLastInput[c] = in[i];
            filters[i].hpState[c] = hpState[i];
            filters[i].lpState[c] = lpState[i];
        }
    }

private:
    bool hasChannel (int channel) const noexcept { return (std::size_t)channel < lpState.size(); }

    static float flushTiny (float x) noexcept { return std::abs (x) < 1.0e-25f ? 0.0f : x; }

    double sampleRate = 44100.0;
    float lowCutHz = -1.0f;
    float highCutHz = -1.0f;
    float hpPole = 0.0f;
    float hpGain = 0.5f;
    float lpCoeff = 1.0f;
    std::vector<float> hpLastInput, hpState, lpState;
};
