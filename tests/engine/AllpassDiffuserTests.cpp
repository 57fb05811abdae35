/*
 * Tests the single-lane all-pass diffuser and the law that turns a diffusion setting into its two
 * coefficients. The diffuser is fed an impulse one sample at a time, and the recorded response is
 * checked for delay, energy and clamping. A diffuser must be prepared before use, and advanced
 * once after each processed sample.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/AllpassDiffuser.h"

namespace
{
struct DiffusionPoint
{
    float diffusion, input, loop;
};

class DiffusionLaw : public ::testing::TestWithParam<DiffusionPoint>
{
};

TEST_P (DiffusionLaw, GivesTheCoefficientsAtItsStatedPoints)
{
    const auto point = GetParam();
    const auto coefficients = diffusionCoefficients (point.diffusion);
    EXPECT_NEAR (coefficients.input, point.input, 1.0e-6f) << "diffusion " << point.diffusion;
    EXPECT_NEAR (coefficients.loop, point.loop, 1.0e-6f) << "diffusion " << point.diffusion;
}

// Steps are linear on either side of 0.5: input climbs from 0 to 0.618, then more slowly to 0.82.
INSTANTIATE_TEST_SUITE_P (StatedPoints, DiffusionLaw,
                          ::testing::Values (DiffusionPoint{0.0f, 0.0f, 0.0f},
                                             DiffusionPoint{0.25f, 0.309f, 0.21f},
                                             DiffusionPoint{0.5f, 0.618f, 0.42f},
                                             DiffusionPoint{0.75f, 0.719f, 0.519f},
                                             DiffusionPoint{1.0f, 0.82f, 0.618f}));

// Leaves its history in the diffuser, so each response needs a freshly prepared one.
std::vector<float> impulseResponse (AllpassDiffuser& diffuser, int numSamples, float delaySamples, float g)
{
    std::vector<float> response;

    for (int n = 0; n < numSamples; ++n)
    {
        response.push_back (diffuser.process (0, n == 0 ? 1.0f : 0.0f, delaySamples, g));
        diffuser.advance();
    }

    return response;
}

TEST (AllpassDiffuser, WithCoefficientZeroIsAPlainDelay)
{
    AllpassDiffuser diffuser;
    diffuser.prepare (100, 2);
    const auto response = impulseResponse (diffuser, 100, 37.0f, 0.0f);

    for (size_t n = 0; n < response.size(); ++n)
        EXPECT_EQ (response[n], n == 37 ? 1.0f : 0.0f) << "sample " << n;
}

TEST (AllpassDiffuser, KeepsTheEnergyOfAnImpulse)
{
    // An all-pass passes every frequency at unity gain, so the impulse
    // response carries the impulse's energy (an integer delay avoids the
    // interpolation's high-frequency loss).
    for (const float g : {0.42f, 0.618f, 0.82f})
    {
        AllpassDiffuser diffuser;
        diffuser.prepare (64, 2);
        // With delay 23 and g 0.82 the response makes about 870 trips in 20000 samples, leaving a
        // negligible rest.
        const auto response = impulseResponse (diffuser, 20000, 23.0f, g);

        double energy = 0.0;

        for (const float y : response)
            energy += (double)y * y;

        EXPECT_NEAR (energy, 1.0, 1.0e-4) << "g " << g;
        // The first sample is the direct path alone, the impulse times g.
        EXPECT_FLOAT_EQ (response[0], g);
    }
}

TEST (AllpassDiffuser, ClampsDelaysIntoItsMemory)
{
    AllpassDiffuser longDelay, clampedDelay;
    longDelay.prepare (50, 2);
    clampedDelay.prepare (50, 2);

    // Both responses must match exactly, so a delay of a million samples acts as 49 does.
    EXPECT_EQ (impulseResponse (longDelay, 200, 49.0f, 0.5f),
               impulseResponse (clampedDelay, 200, 1.0e6f, 0.5f));

    AllpassDiffuser empty;
    empty.prepare (0, 2);
    // Without memory the input passes through unchanged.
    EXPECT_EQ (empty.process (0, 0.25f, 10.0f, 0.5f), 0.25f);
}
} // namespace
