// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "helpers/EngineFixture.h"

namespace
{
using testing_helpers::bitIdentical;
using testing_helpers::EngineFixture;
using testing_helpers::makeNoise;

struct Build
{
    const char* name;
    engine_kernels::Kernel kernel;
};

const Build fasterBuilds[] = {{"AVX2", engine_kernels::avx2Kernel()},
                              {"AVX-512", engine_kernels::avx512Kernel()}};

struct Scenario
{
    std::string name;
    EngineSettings settings;
    int numChannels = 2;
    int blockSize = 512;
    bool freezeHalfway = false;
};

EngineSettings busySettings (float size)
{
    EngineSettings settings;
    settings.size = size;
    settings.mix = 0.7f;
    settings.feedback = 1.1f;
    settings.diffusion = 0.85f;
    settings.modDepthMs = 5.0f;
    settings.preDelayMs = 12.0f;
    settings.lowCutHz = 90.0f;
    settings.highCutHz = 9000.0f;
    settings.warp = 0.9f;
    settings.shimmerMix = 0.6f;
    settings.shimmerPitchSemitones = 7.0f;
    settings.reverse = true;
    return settings;
}

/** Noise with a few samples the engine must treat specially: -0, infinities and NaN. */
juce::AudioBuffer<float> awkwardNoise (int numChannels, int numSamples)
{
    auto input = makeNoise (numChannels, numSamples, 4242);

    for (int c = 0; c < numChannels; ++c)
    {
        input.setSample (c, 1000 + c, -0.0f);
        input.setSample (c, 5000, std::numeric_limits<float>::infinity());
        input.setSample (c, 9001, std::numeric_limits<float>::quiet_NaN());
    }

    return input;
}

juce::AudioBuffer<float> render (const Scenario& scenario, engine_kernels::Kernel kernel)
{
    EngineFixture fixture (48000.0, scenario.numChannels, scenario.settings, kernel);
    const auto input = awkwardNoise (scenario.numChannels, 24000);
    auto output = fixture.render (input, scenario.blockSize);

    if (scenario.freezeHalfway)
    {
        fixture.settings.freeze = true;
        const auto frozen = fixture.render (input, scenario.blockSize);
        output.setSize (output.getNumChannels(), 2 * input.getNumSamples(), true);

        for (int c = 0; c < output.getNumChannels(); ++c)
            output.copyFrom (c, input.getNumSamples(), frozen, c, 0, input.getNumSamples());
    }

    return output;
}

/** A burst, silence long enough for the tank to rest (WARP changed while it
    rests, so the tape glides), then the output for new input: what the rest
    moved on is heard.
*/
juce::AudioBuffer<float> renderThroughRest (engine_kernels::Kernel kernel, int& restedBlocks)
{
    EngineSettings settings;
    settings.warp = 0.6f;
    settings.modDepthMs = 4.0f;
    EngineFixture fixture (48000.0, 2, settings, kernel);
    fixture.render (makeNoise (2, 4800, 99), 512);
    juce::AudioBuffer<float> silence (2, 512);
    restedBlocks = 0;

    for (int block = 0; block < 20 * 48000 / 512; ++block)
    {
        silence.clear();
        fixture.engine.process (silence.getArrayOfWritePointers(), 2, 2, 512, fixture.settings);

        if (fixture.engine.isResting())
        {
            ++restedBlocks;
            fixture.settings.warp = 0.3f;
        }
    }

    return fixture.render (makeNoise (2, 9600, 7), 512);
}

class EngineKernels : public ::testing::TestWithParam<Build>
{
};

// A rest moves the LFOs, the shimmer heads and the tape on in the lanes of
// the sample loop's build: woken, every build sounds as the generic one.
TEST_P (EngineKernels, RestAsTheGenericBuildRests)
{
    const auto build = GetParam();

    if (build.kernel == nullptr)
        GTEST_SKIP() << "this compiler or processor has no " << build.name << " build: nothing to compare";

    int restedBlocks = 0, genericRestedBlocks = 0;
    const auto woken = renderThroughRest (build.kernel, restedBlocks);
    const auto genericWoken = renderThroughRest (engine_kernels::genericKernel(), genericRestedBlocks);

    EXPECT_GT (restedBlocks, 100);
    EXPECT_EQ (restedBlocks, genericRestedBlocks);
    EXPECT_TRUE (bitIdentical (woken, genericWoken)) << build.name;
}

TEST_P (EngineKernels, GiveTheGenericBuildsOutputBitForBit)
{
    const auto build = GetParam();

    if (build.kernel == nullptr)
        GTEST_SKIP() << "this compiler or processor has no " << build.name << " build: nothing to compare";

    // Stereo at a common size runs the tank's overlapped path; mono, three
    // channels, freezing and a room small enough for the reads to reach the
    // newest samples run it sample by sample. Blocks of 17 cut the stretches short.
    const std::vector<Scenario> scenarios{
        {"stereo", busySettings (2.0f)},
        {"stereo, blocks of 17", busySettings (1.0f), 2, 17},
        {"stereo, freezing", busySettings (3.0f), 2, 512, true},
        {"stereo, smallest room", busySettings (0.1f)},
        {"mono", busySettings (2.0f), 1},
        {"three channels", busySettings (0.5f), 3, 100},
        {"defaults", EngineSettings{}},
    };

    for (const auto& scenario : scenarios)
        EXPECT_TRUE (bitIdentical (render (scenario, build.kernel),
                                   render (scenario, engine_kernels::genericKernel())))
            << build.name << ", " << scenario.name;
}

INSTANTIATE_TEST_SUITE_P (Builds, EngineKernels, ::testing::ValuesIn (fasterBuilds),
                          [] (const auto& testCase)
                          {
                              std::string name; // letters and digits only

                              for (const char* c = testCase.param.name; *c != 0; ++c)
                                  if (std::isalnum ((unsigned char)*c))
                                      name += *c;

                              return name;
                          });
} // namespace
