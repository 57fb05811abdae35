// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "GeneratedSignals.h"
#include "helpers/ProcessorFixture.h"

namespace
{
// Calls the impulse and drum pattern generators directly and inspects the buffers they return. The
// impulse is checked at one fixed rate, while both pattern tests take theirs from the parameter
// list at the end. Each test builds its own buffers.
TEST (GeneratedSignals, UnitImpulseIsOneAtTheFirstSampleOfBothChannels)
{
    const auto impulse = makeUnitImpulse (0.5, 44100.0);

    ASSERT_EQ (impulse.getNumChannels(), 2);
    ASSERT_EQ (impulse.getNumSamples(), 22050);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (impulse.getSample (channel, 0), 1.0f);
        EXPECT_EQ (impulse.getMagnitude (channel, 1, impulse.getNumSamples() - 1), 0.0f);
    }
}

class DrumPatternTest : public ::testing::TestWithParam<double>
{
};

TEST_P (DrumPatternTest, IsRepeatableStereoAndPeaksAtHalfScale)
{
    const double rate = GetParam();
    const auto pattern = makeDrumPattern (3.0, rate);

    // Fatal on mismatch, since the comparison below reads channel 1 directly.
    ASSERT_EQ (pattern.getNumChannels(), 2);
    ASSERT_EQ (pattern.getNumSamples(), (int)std::round (3.0 * rate));
    EXPECT_TRUE (testing_helpers::bitIdentical (pattern, makeDrumPattern (3.0, rate)));
    EXPECT_EQ (std::memcmp (pattern.getReadPointer (0), pattern.getReadPointer (1),
                            sizeof (float) * (size_t)pattern.getNumSamples()),
               0);
    // Measuring channel 0 is enough, because the byte comparison above ties channel 1 to it.
    EXPECT_NEAR (pattern.getMagnitude (0, 0, pattern.getNumSamples()), 0.5f, 1.0e-6f);
    EXPECT_TRUE (testing_helpers::allFinite (pattern));
}

TEST_P (DrumPatternTest, EveryEighthNoteStartsAHit)
{
    const double rate = GetParam();
    const auto pattern = makeDrumPattern (2.0, rate);
    // An eighth note is half a beat at 110 beats per minute: 12027 samples at 44100 Hz. The loop
    // begins at the second step because the first has no earlier window to compare with.
    const int stepLength = (int)std::round (rate * 60.0 / 110.0 / 2.0);
    const int window = (int)(0.01 * rate);

    // The first 10 ms of each step carry a fresh onset: louder than the 10 ms
    // just before it, where the previous hit has decayed.
    for (int start = stepLength; start + window < pattern.getNumSamples(); start += stepLength)
        EXPECT_GT (pattern.getRMSLevel (0, start, window), pattern.getRMSLevel (0, start - window, window))
            << "step starting at sample " << start << ", rate " << rate;
}

// Each rate runs both pattern tests.
INSTANTIATE_TEST_SUITE_P (Rates, DrumPatternTest, ::testing::Values (44100.0, 48000.0, 96000.0));
} // namespace
