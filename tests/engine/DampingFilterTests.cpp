#include <gtest/gtest.h>

#include <cmath>

#include <juce_core/juce_core.h>

#include "engine/DampingFilter.h"
#include "engine/EngineTables.h"

namespace
{
/** Steady-state gain of the filter for a sine at frequencyHz (one second, RMS of the second half). */
float sineGain (DampingFilter& filter, double sampleRate, float frequencyHz)
{
    const int numSamples = (int)sampleRate;
    const double step = juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;
    double energy = 0.0;

    for (int n = 0; n < numSamples; ++n)
    {
        const float y = filter.process (0, (float)std::sin (step * n));

        if (n >= numSamples / 2)
            energy += (double)y * y;
    }

    return (float)std::sqrt (2.0 * energy / (numSamples - numSamples / 2));
}

TEST (DampingFilter, LowCut600GivesEachLineItsSpreadCorner)
{
    // The high-pass corner sits where the gain is 3 dB down: 587.4 to 615 Hz over the eight lines.
    float lowestCorner = 1.0e9f, highestCorner = 0.0f;

    for (size_t line = 0; line < EngineTables::dampingSpread.size(); ++line)
    {
        const float corner = 600.0f * EngineTables::dampingSpread[line];
        lowestCorner = std::min (lowestCorner, corner);
        highestCorner = std::max (highestCorner, corner);

        DampingFilter filter;
        filter.prepare (48000.0, 2);
        filter.setCutoffs (corner, 18000.0f * EngineTables::dampingSpread[line]);

        EXPECT_NEAR (sineGain (filter, 48000.0, corner), 0.7071f, 0.01f) << "line " << line;
    }

    EXPECT_NEAR (lowestCorner, 587.4f, 0.01f);
    EXPECT_NEAR (highestCorner, 615.0f, 0.01f);
}

TEST (DampingFilter, HighCutShapesTheTopAndIsClampedAt049TimesTheRate)
{
    const auto gainAt = [] (float highCutHz, float frequencyHz)
    {
        DampingFilter filter;
        filter.prepare (44100.0, 2);
        filter.setCutoffs (20.0f, highCutHz);
        return sineGain (filter, 44100.0, frequencyHz);
    };

    EXPECT_GT (gainAt (14000.0f, 1000.0f), 0.99f);
    EXPECT_LT (gainAt (800.0f, 8000.0f), 0.3f);

    // 18450 Hz (HIGHCUT 18000 on the brightest line) lies below 0.49 * 44100 = 21609 Hz,
    // so it is not clamped; anything above 21609 Hz is.
    EXPECT_LT (gainAt (18450.0f, 15000.0f), gainAt (21609.0f, 15000.0f));
    EXPECT_EQ (gainAt (21609.0f, 15000.0f), gainAt (30000.0f, 15000.0f));
}

TEST (DampingFilter, IgnoresCutoffMovesBelowItsHysteresis)
{
    DampingFilter moved, still;
    moved.prepare (48000.0, 2);
    still.prepare (48000.0, 2);
    moved.setCutoffs (300.0f, 5000.0f);
    still.setCutoffs (300.0f, 5000.0f);
    moved.setCutoffs (300.005f, 5000.05f);

    for (int n = 0; n < 1000; ++n)
    {
        const float x = std::sin ((float)n * 0.37f);
        ASSERT_EQ (moved.process (1, x), still.process (1, x)) << "sample " << n;
    }
}
} // namespace
