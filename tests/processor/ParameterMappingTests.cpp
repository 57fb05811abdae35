// SPDX-License-Identifier: GPL-3.0-or-later
// Every parameter reaches the engine as the setting it names: a processor
// with every control away from its default, and no randomizer, sounds bit
// for bit like an engine handed those plain values by hand.

#include <gtest/gtest.h>

#include "helpers/EngineFixture.h"
#include "helpers/ProcessorFixture.h"

namespace
{
using testing_helpers::getPlain;
using testing_helpers::setPlain;

TEST (ParameterMapping, EachParameterDrivesTheEngineSettingOfItsName)
{
    // Values no two controls share, none a default, each on its control's grid.
    // The lock rounds the shift to whole semitones.
    testing_helpers::RenderFixture fixture;
    auto& processor = fixture.processor;
    const std::pair<const char*, float> scrambled[] = {
        {"SIZE", 1.37f},      {"MIX", 0.83f},         {"DECAY", 0.71f},         {"MOD", 3.3f},
        {"DIFFUSION", 0.27f}, {"SHIMMER_MIX", 0.41f}, {"SHIMMER_PITCH", -6.6f}, {"SHIMMER_PITCH_LOCK", 1.0f},
        {"PREDELAY", 17.5f},  {"FEEDBACK", 1.06f},    {"LOWCUT", 155.5f},       {"HIGHCUT", 6100.0f},
        {"WARP", 0.58f},      {"FREEZE", 0.0f},       {"OUTGAIN", -3.7f},       {"REVERSE", 1.0f}};

    for (const auto& [id, value] : scrambled)
        setPlain (processor, id, value);

    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();

        if (id.endsWith ("_RND"))
        {
            ASSERT_EQ (parameter->getValue(), 0.5f) << "randomizers stay off: " << id;
        }
    }

    EngineSettings expected;
    expected.size = getPlain (processor, "SIZE");
    expected.mix = getPlain (processor, "MIX");
    expected.decay = getPlain (processor, "DECAY");
    expected.modDepthMs = getPlain (processor, "MOD");
    expected.diffusion = getPlain (processor, "DIFFUSION");
    expected.shimmerMix = getPlain (processor, "SHIMMER_MIX");
    expected.shimmerPitchSemitones = -7.0f;
    expected.preDelayMs = getPlain (processor, "PREDELAY");
    expected.feedback = getPlain (processor, "FEEDBACK");
    expected.lowCutHz = getPlain (processor, "LOWCUT");
    expected.highCutHz = getPlain (processor, "HIGHCUT");
    expected.warp = getPlain (processor, "WARP");
    expected.freeze = false;
    expected.outputGainDb = getPlain (processor, "OUTGAIN");
    expected.reverse = true;

    EXPECT_FLOAT_EQ (expected.lowCutHz, 155.5f);
    EXPECT_FLOAT_EQ (expected.highCutHz, 6100.0f);

    fixture.prepare();
    testing_helpers::EngineFixture engine (fixture.sampleRate, 2, expected);
    const auto input = testing_helpers::makeNoise (2, 24000, 81);

    // Freeze last: it gates the input, so it goes on only after the tank holds something.
    auto processed = fixture.render (input, 512);
    auto reference = engine.render (input, 512);
    ASSERT_TRUE (testing_helpers::bitIdentical (processed, reference)) << "seed 81";

    setPlain (processor, "FREEZE", 1.0f);
    engine.settings.freeze = true;
    EXPECT_TRUE (testing_helpers::bitIdentical (fixture.render (input, 512), engine.render (input, 512)))
        << "frozen, seed 81";
}
} // namespace
