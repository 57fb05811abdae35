// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/InputDiffuserBank.h"
#include "helpers/Stretches.h"

namespace
{
constexpr int memoryLength = 2400;

InputDiffuserBank makeBank (float firstDelaySamples)
{
    InputDiffuserBank bank;
    bank.prepare (memoryLength, 4);
    bank.setDelays ({{firstDelaySamples, 402.7f, 619.68f, 918.24f}, {248.16f, 380.64f, 659.04f, 886.56f}});
    return bank;
}

TEST (InputDiffuserBank, StretchesMatchSampleBySampleProcessing)
{
    // Four channels (two pairs, each parity with its own delays) through the
    // four stages in series, with coefficients from none to the most.
    auto byStretches = makeBank (226.08f);
    auto bySamples = makeBank (226.08f);
    const float coefficients[]{0.0f, 0.309f, 0.618f, 0.82f};
    float g = 0.0f;

    testing_helpers::expectStretchesMatchSamples (
        4, 20000, InputDiffuserBank::maxStretch,
        [&] (float* const* channels, int numSamples)
        {
            ASSERT_TRUE (byStretches.canRunStretch (numSamples));

            for (int k = 0; k < 4; ++k)
                byStretches.processStretch<Lanes> (k, channels[k], channels[k], numSamples, g);

            byStretches.advance (numSamples);
        },
        [&] (float* const* channels, int i)
        {
            bySamples.processPair<Lanes> (0, channels[0][i], channels[1][i], g);
            bySamples.processPair<Lanes> (1, channels[2][i], channels[3][i], g);
            bySamples.advance();
        },
        [&] (int stretch) { g = coefficients[(stretch / 100) % 4]; });
}

TEST (InputDiffuserBank, StretchesNeedDelaysLongerThanThemselves)
{
    // A stage may not read what the same stretch writes.
    EXPECT_TRUE (makeBank (33.0f).canRunStretch (32));
    EXPECT_FALSE (makeBank (32.5f).canRunStretch (32));
    EXPECT_TRUE (makeBank (32.5f).canRunStretch (31));
    EXPECT_FALSE (makeBank (226.08f).canRunStretch (InputDiffuserBank::maxStretch + 1));

    InputDiffuserBank empty;
    empty.prepare (0, 2);
    EXPECT_FALSE (empty.canRunStretch (1));
}

TEST (InputDiffuserBank, KeepsTheEnergyOfAnImpulse)
{
    // Four all-passes in series still pass every frequency at unity gain.
    auto bank = makeBank (226.0f);
    bank.setDelays ({{226.0f, 402.0f, 619.0f, 918.0f}, {248.0f, 380.0f, 659.0f, 886.0f}});
    double energy[2]{};

    for (int n = 0; n < 200000; ++n)
    {
        float even = n == 0 ? 1.0f : 0.0f, odd = even;
        bank.processPair<Lanes> (0, even, odd, 0.618f);
        bank.advance();
        energy[0] += (double)even * even;
        energy[1] += (double)odd * odd;
    }

    EXPECT_NEAR (energy[0], 1.0, 1.0e-3);
    EXPECT_NEAR (energy[1], 1.0, 1.0e-3);
}
} // namespace
