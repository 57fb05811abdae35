// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TapeTransport.h"
#include "helpers/Signals.h"

namespace
{
using testing_helpers::amplitudeAt;

constexpr double sampleRate = 48000.0;
constexpr float samplesPerMs = (float)sampleRate / 1000.0f;

TapeTransport makeTape (float warp)
{
    TapeTransport tape;
    tape.prepare (sampleRate);
    tape.setAmount (warp, true);
    return tape;
}

/** The offsets the tape gives in samples, in ms. */
float lineOffsetMs (const TapeTransport& tape, int parity, int voice = 0)
{
    return tape.getLineOffsetSamples (parity)[voice] / samplesPerMs;
}

float diffuserOffsetMs (const TapeTransport& tape, int parity, int voice = 0)
{
    return tape.getDiffuserOffsetSamples (parity)[voice] / samplesPerMs;
}

/** Records one offset of voice 0 over a number of ticks. */
template <typename Reader>
std::vector<float> record (TapeTransport& tape, int ticks, Reader read)
{
    std::vector<float> values;

    for (int n = 0; n < ticks; ++n)
    {
        tape.tick();
        values.push_back (read (tape));
    }

    return values;
}

bool allOffsetsZero (const TapeTransport& tape)
{
    for (int parity = 0; parity < 2; ++parity)
        for (int v = 0; v < TapeTransport::numVoices; ++v)
            if (tape.getLineOffsetSamples (parity)[v] != 0.0f ||
                tape.getDiffuserOffsetSamples (parity)[v] != 0.0f)
                return false;

    return true;
}

bool sameOffsets (const TapeTransport& a, const TapeTransport& b)
{
    for (int parity = 0; parity < 2; ++parity)
        for (int v = 0; v < TapeTransport::numVoices; ++v)
            if (a.getLineOffsetSamples (parity)[v] != b.getLineOffsetSamples (parity)[v] ||
                a.getDiffuserOffsetSamples (parity)[v] != b.getDiffuserOffsetSamples (parity)[v])
                return false;

    return true;
}
} // namespace

// While off, the tape holds every oscillator, drift and drag where it was.
TEST (TapeTransport, WarpZeroGivesZeroOffsetsAndFreezesTheState)
{
    auto stopped = makeTape (0.0f);

    for (int n = 0; n < 10000; ++n)
    {
        stopped.tick();
        ASSERT_TRUE (allOffsetsZero (stopped)) << "tick " << n;
    }

    stopped.setAmount (0.7f, true);
    const auto started = makeTape (0.7f);
    EXPECT_TRUE (sameOffsets (stopped, started));
}

// Flutter depth f = 0.62 W^2 + 0.18 W: 0.08375 ms at W = 0.25, 0.8 ms at W = 1.
TEST (TapeTransport, FlutterDepthFollowsTheAmount)
{
    for (const auto& [warp, depth] : {std::pair{0.25f, 0.08375}, {1.0f, 0.8}})
    {
        auto tape = makeTape (warp);
        const auto offsets =
            record (tape, 4 * 48000, [] (const TapeTransport& t) { return lineOffsetMs (t, 0); });

        // Voice 0 flutters at 5.81 Hz.
        EXPECT_NEAR (amplitudeAt (offsets, 5.81, sampleRate), depth, 0.02 * depth) << "W " << warp;
    }
}

// Left minus right carries twice the weave: 2 (0.14 W + 0.36 W^2) at voice 0's 0.83 Hz.
TEST (TapeTransport, ParitiesDifferByFlutterQuadratureAndTwiceTheWeave)
{
    auto tape = makeTape (1.0f);
    const auto difference = record (
        tape, 20 * 48000, [] (const TapeTransport& t) { return lineOffsetMs (t, 0) - lineOffsetMs (t, 1); });

    EXPECT_NEAR (amplitudeAt (difference, 0.83, sampleRate), 2.0 * 0.5, 0.05);

    // sin - cos of the flutter has amplitude sqrt 2 times its depth.
    EXPECT_NEAR (amplitudeAt (difference, 5.81, sampleRate), std::sqrt (2.0) * 0.8, 0.03);
}

// At W = 0.4 (just below any drag event) the wow term is (0.38 W + 1.62 W^2)
// = 0.4112 ms x (sin + 0.25 sin 2x) of voice 0's 0.23 Hz motor, shared by both
// parities; the diffusers get (0.055 W + 0.045 W^2) = 0.0292 x (weave + wow + drift).
TEST (TapeTransport, WowAndDiffuserDepths)
{
    auto tape = makeTape (0.4f);
    std::vector<float> line, diffuser;

    for (int n = 0; n < 40 * 48000; ++n)
    {
        tape.tick();
        line.push_back (lineOffsetMs (tape, 1));
        diffuser.push_back (diffuserOffsetMs (tape, 0));
    }

    EXPECT_NEAR (amplitudeAt (line, 0.23, sampleRate), 0.4112, 0.012);
    EXPECT_NEAR (amplitudeAt (line, 0.46, sampleRate), 0.1028, 0.004);
    EXPECT_NEAR (amplitudeAt (diffuser, 0.23, sampleRate), 0.0292, 0.001);
    EXPECT_NEAR (amplitudeAt (diffuser, 0.83, sampleRate), 0.0292, 0.001);
}

TEST (TapeTransport, DragEventsOnlyAboveTheirThreshold)
{
    EXPECT_EQ (TapeTransport::dragThreshold (0.0f), 0);
    EXPECT_EQ (TapeTransport::dragThreshold (0.25f), 0);
    EXPECT_EQ (TapeTransport::dragThreshold (0.404f), 0);
    EXPECT_EQ (TapeTransport::dragThreshold (0.405f), 1);
    EXPECT_EQ (TapeTransport::dragThreshold (1.0f), 23);
}

// At W = 1 every term is at its largest: |line| <= 0.8 * 1.15 + 1.6 + 2 * 1.25
// + 1.15 + 0.5 * 1.3 = 6.82 ms, |diffuser| <= (1.3 + 1.25 + 1) * 0.1 = 0.355 ms.
TEST (TapeTransport, OffsetsStayBoundedAtFullWarp)
{
    auto tape = makeTape (1.0f);
    float largestLine = 0.0f, largestDiffuser = 0.0f;

    for (int n = 0; n < 60 * 48000; ++n)
    {
        tape.tick();

        for (int parity = 0; parity < 2; ++parity)
            for (int v = 0; v < TapeTransport::numVoices; ++v)
            {
                largestLine = std::max (largestLine, std::abs (lineOffsetMs (tape, parity, v)));
                largestDiffuser = std::max (largestDiffuser, std::abs (diffuserOffsetMs (tape, parity, v)));
            }
    }

    EXPECT_LT (largestLine, 6.82f);
    EXPECT_GT (largestLine, 2.5f);
    EXPECT_LT (largestDiffuser, 0.355f);
    EXPECT_GT (largestDiffuser, 0.15f);
}

TEST (TapeTransport, AmountGlidesInsteadOfJumping)
{
    auto tape = makeTape (0.0f);
    tape.setAmount (1.0f, false);
    tape.tick();

    // After one tick W is about 1 / 1440: every offset is tiny but no longer zero.
    EXPECT_FALSE (allOffsetsZero (tape));

    for (int v = 0; v < TapeTransport::numVoices; ++v)
        EXPECT_LT (std::abs (lineOffsetMs (tape, 0, v)), 0.01f) << v;
}

// Between their exact sines every 16th tick the oscillators are turned on by
// angle addition. Left minus right of voice 0 holds only oscillator shapes:
// f (sin F + 0.15 cos 3F - cos F + 0.15 sin 3F) + 2 z (sin V + 0.3 cos (2V - M))
// of the flutter, weave and wow phases, which step as floats from 0.
TEST (TapeTransport, OffsetsFollowThePhasesWithinMillionthsOfAMillisecond)
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    const auto fs = (float)sampleRate;
    const float increments[3]{twoPi * 0.23f / fs, twoPi * 5.81f / fs, twoPi * 0.83f / fs};
    float phases[3]{};
    const auto advance = [&]
    {
        for (int k = 0; k < 3; ++k)
        {
            phases[k] += increments[k];

            if (phases[k] >= twoPi)
                phases[k] -= twoPi;
        }
    };

    auto tape = makeTape (1.0f); // its first tick has run
    advance();
    double largestError = 0.0;

    for (int n = 0; n < 10 * 48000; ++n)
    {
        const double wow = phases[0], flutter = phases[1], weave = phases[2];
        const double expected = 0.8 * (std::sin (flutter) + 0.15 * std::cos (3.0 * flutter) -
                                       std::cos (flutter) + 0.15 * std::sin (3.0 * flutter)) +
                                2.0 * 0.5 * (std::sin (weave) + 0.3 * std::cos (2.0 * weave - wow));
        const double actual = (double)lineOffsetMs (tape, 0) - lineOffsetMs (tape, 1);
        largestError = std::max (largestError, std::abs (actual - expected));

        tape.tick();
        advance();
    }

    // About 3e-6 ms; a tick's step of the phases off would be about 1e-3 ms.
    EXPECT_LT (largestError, 1.0e-5);
}

// The tank's rest moves the tape on without working out every tick's offsets:
// afterwards it gives what ticking all the way gives, bit for bit, whether the
// amount glides through the drag events, within the on range or down to off.
TEST (TapeTransport, SkippingGivesWhatTickingGives)
{
    for (const auto& [from, to] : {std::pair{0.3f, 0.95f}, {0.25f, 0.2f}, {0.2f, 0.0f}})
        for (const int samples : {1, 9, 16, 17, 40, 1000, 48000})
        {
            auto ticked = makeTape (from);
            auto skipped = makeTape (from);

            for (auto* tape : {&ticked, &skipped})
            {
                for (int n = 0; n < 7; ++n)
                    tape->tick();

                tape->setAmount (to, false);
            }

            for (int n = 0; n < samples; ++n)
                ticked.tick();

            skipped.skip (samples);

            for (int n = 0; n < 100; ++n)
            {
                ASSERT_TRUE (sameOffsets (ticked, skipped))
                    << from << " to " << to << ", " << samples << " samples, tick " << n << " after";
                ticked.tick();
                skipped.tick();
            }
        }
}
