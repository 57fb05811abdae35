// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "helpers/Signals.h"

namespace testing_helpers
{
/** Runs a stage that can take a stretch of samples at once against a copy
    of it run one sample at a time: the same noise through both, in stretches
    of varied lengths up to maxStretch, with change (given the stretch's
    number) called on both copies before every stretch. Every output sample
    must hold the same bits.

    runStretch (channels, numSamples) processes a stretch in place;
    runSample (channels, i) processes sample i of every channel in place and
    moves the stage on.
*/
inline void expectStretchesMatchSamples (int numChannels, int numSamples, int maxStretch,
                                         const std::function<void (float* const*, int)>& runStretch,
                                         const std::function<void (float* const*, int)>& runSample,
                                         const std::function<void (int)>& change)
{
    auto byStretches = makeNoise (numChannels, numSamples, 20261214);
    auto bySamples = byStretches;
    int length = 1;

    for (int start = 0, stretch = 0; start < numSamples; start += length, ++stretch)
    {
        length = std::min (stretch % maxStretch + 1, numSamples - start);
        change (stretch);
        juce::AudioBuffer<float> stretchView (byStretches.getArrayOfWritePointers(), numChannels, start,
                                              length);
        runStretch (stretchView.getArrayOfWritePointers(), length);

        juce::AudioBuffer<float> sampleView (bySamples.getArrayOfWritePointers(), numChannels, start, length);

        for (int i = 0; i < length; ++i)
            runSample (sampleView.getArrayOfWritePointers(), i);
    }

    EXPECT_TRUE (bitIdentical (byStretches, bySamples));
}
} // namespace testing_helpers
