#include <array>
#include <random>

#include <gtest/gtest.h>

#include "engine/EngineTables.h"
#include "engine/ShimmerBank.h"

// The bank must answer exactly as eight separate heads, in any layout, with
// pitch changes and through the drift updates and phase wraps.
TEST (ShimmerBank, MatchesEightHeadsBitForBit)
{
    constexpr uint32_t seed = 11;
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> signal (-1.0f, 1.0f);
    std::uniform_real_distribution<float> pitch (-12.0f, 12.0f);

    for (const int numChannels : {1, 2, 3})
    {
        ShimmerBank bank;
        std::array<ShimmerHead, ShimmerBank::numHeads> heads;
        bank.prepare (48000.0, numChannels, EngineTables::shimmerInitialPhase.data(),
                      EngineTables::shimmerWindowMs.data(), EngineTables::shimmerSeeds.data());

        for (int h = 0; h < ShimmerBank::numHeads; ++h)
            heads[(size_t)h].prepare (48000.0, numChannels, EngineTables::shimmerInitialPhase[(size_t)h],
                                      EngineTables::shimmerWindowMs[(size_t)h],
                                      EngineTables::shimmerSeeds[(size_t)h]);

        for (int n = 0; n < 40000; ++n)
        {
            if (n % 4000 == 0)
            {
                const float semitones = pitch (generator);

                for (int h = 0; h < ShimmerBank::numHeads; ++h)
                {
                    bank.setSemitones (h, semitones + EngineTables::shimmerDetuneSemitones[(size_t)h]);
                    heads[(size_t)h].setSemitones (semitones +
                                                   EngineTables::shimmerDetuneSemitones[(size_t)h]);
                }
            }

            for (int channel = 0; channel < numChannels + 1; ++channel)
            {
                float in[ShimmerBank::numHeads], out[ShimmerBank::numHeads];

                for (auto& x : in)
                    x = signal (generator);

                bank.processLines (channel, in, out);

                for (int h = 0; h < ShimmerBank::numHeads; ++h)
                    ASSERT_EQ (out[h], heads[(size_t)h].process (channel, in[h]))
                        << "seed " << seed << " channels " << numChannels << " sample " << n << " head " << h;
            }

            bank.advance();

            for (auto& head : heads)
                head.advance();
        }

        for (int h = 0; h < ShimmerBank::numHeads; ++h)
        {
            EXPECT_EQ (bank.getGain (h), heads[(size_t)h].getGain());
            EXPECT_EQ (bank.getLowpassCoeff (h), heads[(size_t)h].getLowpassCoeff());
            EXPECT_EQ (bank.getDcPole (h), heads[(size_t)h].getDcPole());
        }
    }
}
