// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

/** The benchmark's input: pink-noise bursts in exact digital silence, the
    same samples that the peer reverb measurements feed their plugins, so our
    figures sit beside theirs. A 3 s cycle; burst lengths (30 ms .. 1.5 s) and
    levels (-6 .. -20 dB) follow a six-cycle pattern, with 5 ms raised-cosine
    edges and partly correlated left and right channels.
*/
namespace bench_signal
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** One xorshift32 step mapped to [-1, 1) through double. */
inline float whiteNoise (uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (float)((double)state / 2147483648.0 - 1.0);
}

/** Economy pink filter: three one-poles over white noise, about unit peak. */
class PinkNoise
{
public:
    explicit PinkNoise (uint32_t seed)
        : state (seed)
    {
    }

    float next()
    {
        const float white = whiteNoise (state);
        slow = 0.99765f * slow + white * 0.0990460f;
        middle = 0.96300f * middle + white * 0.2965164f;
        fast = 0.57000f * fast + white * 1.0526913f;
        return (slow + middle + fast + white * 0.1848f) * 0.25f;
    }

private:
    uint32_t state;
    float slow = 0.0f, middle = 0.0f, fast = 0.0f;
};

/** Raised-cosine fade gain for a position within a fade of the given length. */
inline double fadeGain (size_t position, size_t fadeLength)
{
    return 0.5 - 0.5 * std::cos (M_PI * (double)position / (double)fadeLength);
}

/** Fills left and right with the burst signal. */
inline void makeBursts (std::vector<float>& left, std::vector<float>& right, size_t frames)
{
    static constexpr double burstSeconds[6]{0.08, 0.5, 1.2, 0.25, 1.5, 0.03};
    static constexpr double burstGainDb[6]{-12, -18, -9, -15, -20, -6};

    left.assign (frames, 0.0f);
    right.assign (frames, 0.0f);
    PinkNoise leftSource (0x9E3779B9u), rightSource (0x7F4A7C15u), sharedSource (0x2545F491u);
    const auto cycle = (size_t)(3.0 * sampleRate);
    const auto fade = (size_t)(0.005 * sampleRate);

    for (size_t i = 0; i < frames; ++i)
    {
        // The sources run through the silences too, so the noise does not depend on the pattern.
        const float a = leftSource.next(), b = rightSource.next(), c = sharedSource.next();
        const size_t pattern = (i / cycle) % 6, position = i % cycle;
        const auto length = (size_t)(burstSeconds[pattern] * sampleRate);

        if (position >= length)
            continue;

        double gain = std::pow (10.0, burstGainDb[pattern] / 20.0);

        if (position < fade)
            gain *= fadeGain (position, fade);

        if (length - position < fade)
            gain *= fadeGain (length - position, fade);

        left[i] = (float)(gain * (0.8 * a + 0.45 * c));
        right[i] = (float)(gain * (0.8 * b + 0.45 * c));
    }
}

/** Whole blocks covering the given duration. */
inline size_t framesFor (double seconds)
{
    const auto wanted = (size_t)std::llround (seconds * sampleRate);
    return (wanted + blockSize - 1) / blockSize * blockSize;
}
} // namespace bench_signal
