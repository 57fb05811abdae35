// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <juce_core/juce_core.h>

#include "engine/DampingFilterBank.h"
#include "engine/EngineTables.h"

namespace
{
using LaneValues = std::array<float, Lanes::size>;

/** Steady-state gain of each filter for a sine at frequenciesHz[i] in lane i
    (one second, RMS of the second half), on one channel.
*/
LaneValues sineGains (DampingFilterBank& bank, double sampleRate, const LaneValues& frequenciesHz,
                      int channel = 0)
{
    const int numSamples = (int)sampleRate;
    std::array<double, Lanes::size> energy{};

    for (int n = 0; n < numSamples; ++n)
    {
        LaneValues x;

        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (float)std::sin (juce::MathConstants<double>::twoPi * frequenciesHz[i] * n / sampleRate);

        const auto y = bank.process (channel, Lanes::load (x.data()));

        if (n >= numSamples / 2)
            for (int i = 0; i < Lanes::size; ++i)
                energy[(size_t)i] += (double)y[i] * y[i];
    }

    LaneValues gains;

    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = (float)std::sqrt (2.0 * energy[i] / (numSamples - numSamples / 2));

    return gains;
}

TEST (DampingFilterBank, LowCut600GivesEachLineItsSpreadCorner)
{
    // Each line's high-pass corner is 600 Hz times its spread, where its gain is 3 dB down.
    DampingFilterBank bank;
    bank.prepare (48000.0, 2);
    LaneValues corners;

    for (size_t line = 0; line < corners.size(); ++line)
    {
        corners[line] = 600.0f * EngineTables::dampingSpread[line];
        bank.setCutoffs ((int)line, corners[line], 18000.0f * EngineTables::dampingSpread[line]);
    }

    const auto gains = sineGains (bank, 48000.0, corners);

    for (size_t line = 0; line < corners.size(); ++line)
        EXPECT_NEAR (gains[line], 0.7071f, 0.01f) << "line " << line << " corner " << corners[line];
}

TEST (DampingFilterBank, HighCutShapesTheTopAndIsClampedAt049TimesTheRate)
{
    // Lane 0 passes a tone far below its corner; lane 1 loses one far above
    // it; lanes 2 to 4 hear 15 kHz through corners below, at and above
    // 0.49 * 44100 = 21609 Hz, where the clamp makes the last two equal.
    DampingFilterBank bank;
    bank.prepare (44100.0, 2);
    const float highCutsHz[]{14000.0f, 800.0f, 18450.0f, 21609.0f, 30000.0f};

    for (int filter = 0; filter < 5; ++filter)
        bank.setCutoffs (filter, 20.0f, highCutsHz[filter]);

    const auto gains = sineGains (
        bank, 44100.0, {1000.0f, 8000.0f, 15000.0f, 15000.0f, 15000.0f, 1000.0f, 1000.0f, 1000.0f});

    EXPECT_GT (gains[0], 0.99f);
    EXPECT_LT (gains[1], 0.3f);
    EXPECT_LT (gains[2], gains[3]);
    EXPECT_EQ (gains[3], gains[4]);
}

TEST (DampingFilterBank, IgnoresCutoffMovesBelowItsHysteresisAndKeepsChannelsApart)
{
    DampingFilterBank moved, still;
    moved.prepare (48000.0, 2);
    still.prepare (48000.0, 2);
    moved.setCutoffs (0, 300.0f, 5000.0f);
    still.setCutoffs (0, 300.0f, 5000.0f);
    moved.setCutoffs (0, 300.005f, 5000.05f);

    // Channel 0 of "moved" hears loud noise first; channel 1 must not notice.
    for (int n = 0; n < 1000; ++n)
        moved.process (0, Lanes (std::sin ((float)n * 1.3f)));

    for (int n = 0; n < 1000; ++n)
    {
        const auto x = Lanes (std::sin ((float)n * 0.37f));
        ASSERT_EQ (moved.process (1, x)[0], still.process (1, x)[0]) << "sample " << n;
    }

    // A channel without state passes its input through.
    EXPECT_EQ (moved.process (2, Lanes (0.5f))[7], 0.5f);
}
} // namespace
