// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

/** Test signals and the measures the tests hear them by. */
namespace testing_helpers
{
/** Seeded white noise in [-amplitude, amplitude). */
inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, uint32_t seed,
                                           float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random ((juce::int64)seed);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);

    return buffer;
}

/** A unit impulse at sample 0 of every channel. */
inline juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    for (int c = 0; c < numChannels; ++c)
        buffer.setSample (c, 0, 1.0f);

    return buffer;
}

inline juce::AudioBuffer<float> makeSilence (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    return buffer;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c),
                         sizeof (float) * (size_t)a.getNumSamples()) != 0)
            return false;

    return true;
}

/** RMS over all channels of numSamples samples from start. */
inline double rms (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    double energy = 0.0;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = start; n < start + numSamples; ++n)
            energy += (double)buffer.getSample (c, n) * buffer.getSample (c, n);

    return std::sqrt (energy / (buffer.getNumChannels() * numSamples));
}

/** Largest magnitude of the first numSamples samples of every channel, or
    infinity when any of them is not finite.
*/
inline float peakOrInfinity (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    float peak = 0.0f;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < numSamples; ++i)
        {
            const float sample = buffer.getSample (channel, i);

            if (!std::isfinite (sample))
                return std::numeric_limits<float>::infinity();

            peak = std::max (peak, std::abs (sample));
        }

    return peak;
}

/** Amplitude of the component at frequencyHz, from a Hann-windowed correlation. */
inline double amplitudeAt (const std::vector<float>& signal, double frequencyHz, double sampleRate)
{
    std::complex<double> sum;
    double windowSum = 0.0;
    const auto size = (double)signal.size();

    for (size_t n = 0; n < signal.size(); ++n)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double)n / size);
        sum +=
            window * (double)signal[n] * std::polar (1.0, -2.0 * M_PI * frequencyHz * (double)n / sampleRate);
        windowSum += window;
    }

    return 2.0 * std::abs (sum) / windowSum;
}
} // namespace testing_helpers
