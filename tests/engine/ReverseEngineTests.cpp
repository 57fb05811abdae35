// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "engine/ReverseEngine.h"
#include "helpers/Stretches.h"

namespace
{
struct WindowPoint
{
    float size, windowMs;
};

class ReverseWindowLaw : public ::testing::TestWithParam<WindowPoint>
{
};

TEST_P (ReverseWindowLaw, FollowsSizeFrom163msTo2s)
{
    const auto point = GetParam();
    EXPECT_NEAR (ReverseEngine::windowMsForSize (point.size), point.windowMs, 0.05f) << "size " << point.size;
}

INSTANTIATE_TEST_SUITE_P (StatedSizes, ReverseWindowLaw,
                          ::testing::Values (WindowPoint{0.1f, 163.0f}, WindowPoint{0.25f, 191.5f},
                                             WindowPoint{0.5f, 335.4f}, WindowPoint{1.0f, 876.4f},
                                             WindowPoint{2.0f, 1621.2f}, WindowPoint{4.0f, 1924.4f},
                                             WindowPoint{8.0f, 1987.1f}, WindowPoint{20.0f, 1998.8f},
                                             WindowPoint{0.01f, 163.0f}, WindowPoint{50.0f, 1998.8f}));

TEST (ReverseEngine, InactivePassesTheInputThrough)
{
    ReverseEngine reverser;
    reverser.prepare (48000.0, 2);
    reverser.setActive (false, true);

    for (int n = 0; n < 5000; ++n)
    {
        const float x = std::sin ((float)n * 0.05f);
        float even = x, odd = -x;
        reverser.processPair<Lanes> (0, even, odd);
        reverser.advance();
        ASSERT_EQ (even, x) << "sample " << n;
        ASSERT_EQ (odd, -x) << "sample " << n;
    }
}

double correlation (const std::vector<float>& a, const std::vector<float>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;

    for (size_t n = 0; n < a.size(); ++n)
    {
        ab += (double)a[n] * b[n];
        aa += (double)a[n] * a[n];
        bb += (double)b[n] * b[n];
    }

    return ab / std::sqrt (aa * bb);
}

TEST (ReverseEngine, PlaysThePrecedingWindowBackwards)
{
    // Over a cycle that starts at sample s, the first tap plays x[s - 1 - j] at
    // sample s + j: the window before s, in reverse, at normal speed. Smooth
    // noise keeps the measure tolerant of the phase's rounding.
    constexpr double sampleRate = 48000.0;
    constexpr uint32_t seed = 1234;
    ReverseEngine reverser;
    reverser.prepare (sampleRate, 2);
    reverser.setWindowFromSize (0.1f, true);
    reverser.setActive (true, true);

    const int window = (int)std::lround (ReverseEngine::windowMsForSize (0.1f) / 1000.0 * sampleRate);
    juce::Random random (seed);
    std::vector<float> input, output;
    float smooth = 0.0f;

    for (int n = 0; n < 3 * window; ++n)
    {
        smooth += (random.nextFloat() - 0.5f - smooth) * 0.1f;
        input.push_back (smooth);
        float even = smooth, odd = 0.0f;
        reverser.processPair<Lanes> (0, even, odd);
        reverser.advance();
        output.push_back (even);
    }

    const int start = window;
    std::vector<float> played, reversed, forward;

    for (int j = window / 4; j < 3 * window / 4; ++j)
    {
        played.push_back (output[(size_t)(start + j)]);
        reversed.push_back (input[(size_t)(start - 1 - j)]);
        forward.push_back (input[(size_t)(start + j)]);
    }

    EXPECT_GT (correlation (played, reversed), 0.7) << "seed " << seed;
    EXPECT_LT (std::abs (correlation (played, forward)), 0.2) << "seed " << seed;
}

TEST (ReverseEngine, StretchesMatchSampleBySampleProcessing)
{
    // Two channel pairs through switching on and off (the mix ramps) and
    // window glides, in stretches of every length up to the most; at 8 kHz
    // the memory wraps around during the run.
    for (const double sampleRate : {48000.0, 8000.0})
    {
        SCOPED_TRACE (sampleRate);
        ReverseEngine byStretches, bySamples;

        for (auto* reverser : {&byStretches, &bySamples})
        {
            reverser->prepare (sampleRate, 4);
            reverser->setWindowFromSize (0.2f, true);
        }

        testing_helpers::expectStretchesMatchSamples (
            4, 60000, ReverseEngine::maxStretch,
            [&] (float* const* channels, int numSamples)
            { byStretches.processStretch<Lanes> (channels, 4, numSamples); },
            [&] (float* const* channels, int i)
            {
                bySamples.processPair<Lanes> (0, channels[0][i], channels[1][i]);
                bySamples.processPair<Lanes> (1, channels[2][i], channels[3][i]);
                bySamples.advance();
            },
            [&] (int stretch)
            {
                for (auto* reverser : {&byStretches, &bySamples})
                {
                    if (stretch % 150 == 10)
                        reverser->setActive (stretch % 300 == 10, false);

                    if (stretch % 200 == 0)
                        reverser->setWindowFromSize (stretch % 400 == 0 ? 3.0f : 0.4f, false);
                }
            });
    }
}
} // namespace
