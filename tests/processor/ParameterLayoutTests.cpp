// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"
#include "processor/FactoryPresets.h"

namespace
{
// Pins the parameters as a host sees them: their order, IDs, names, ranges and defaults. The table
// holds one row per parameter in host order, and the first test walks it next to the processor's
// own list. The other tests check what a range does with a normalised value, how switches round,
// and that the defaults agree with program 0.
struct ParameterRow
{
    const char* id;
    const char* name;
    // True where the parameter must be a juce::AudioParameterBool. For these rows the interval and
    // skew are not compared.
    bool isSwitch;
    // Plain values, not normalised ones. A skew of 1 is linear; below 1 it gives the low end more
    // of the control's travel.
    float start, end, interval, skew, defaultValue;
};

// The host's view, in host order.
const ParameterRow hostTable[] = {
    {"SIZE", "Size", false, 0.1f, 20.0f, 0.01f, 1.0f, 1.0f},
    {"MIX", "Mix", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.5f},
    {"DECAY", "Decay", false, 0.1f, 0.99f, 0.01f, 1.0f, 0.5f},
    {"MOD", "Modulation", false, 0.0f, 5.0f, 0.01f, 1.0f, 2.0f},
    {"DIFFUSION", "Diffusion", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.5f},
    {"SHIMMER_MIX", "Shimmer Mix", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"SHIMMER_PITCH", "Shimmer Shift", false, -12.0f, 12.0f, 0.01f, 1.0f, 12.0f},
    {"SHIMMER_PITCH_LOCK", "Shimmer Pitch Lock", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f},
    {"PREDELAY", "Pre-Delay", false, 0.0f, 250.0f, 0.01f, 1.0f, 0.0f},
    {"FEEDBACK", "Feedback", false, 0.0f, 1.2f, 0.01f, 1.0f, 0.8f},
    {"LOWCUT", "Low Cut", false, 20.0f, 600.0f, 0.5f, 0.45f, 20.0f},
    {"HIGHCUT", "High Cut", false, 800.0f, 18000.0f, 1.0f, 0.45f, 14000.0f},
    {"WARP", "Warp", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"FREEZE", "Freeze", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f},
    {"OUTGAIN", "Output Gain", false, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f},
    {"REVERSE", "Reverse", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f},
    {"PREDELAY_RND", "Pre-Delay Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"SIZE_RND", "Size Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"DECAY_RND", "Decay Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"FEEDBACK_RND", "Feedback Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"DIFFUSION_RND", "Diffusion Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"MIX_RND", "Mix Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"LOWCUT_RND", "Low Cut Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"HIGHCUT_RND", "High Cut Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"MOD_RND", "Mod Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"WARP_RND", "Warp Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"SHIMMER_MIX_RND", "Shimmer Mix Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
    {"SHIMMER_PITCH_RND", "Shimmer Pitch Rnd", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f},
};
} // namespace

TEST (ParameterLayout, HostSeesTheTableInOrder)
{
    TalvenoriscoAudioProcessor processor;
    const auto& params = processor.getParameters();
    // Must stop the test on a mismatch, since the loop uses the processor's count to index the
    // table.
    ASSERT_EQ (params.size(), (int)std::size (hostTable));

    for (int index = 0; index < params.size(); ++index)
    {
        const auto& row = hostTable[index];
        SCOPED_TRACE (row.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->getLabel().isEmpty());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        // Checks both ways: a switch must be a bool parameter, and a continuous control must not
        // be one.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr, row.isSwitch);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);

        if (!row.isSwitch)
        {
            EXPECT_FLOAT_EQ (range.interval, row.interval);
            EXPECT_FLOAT_EQ (range.skew, row.skew);
        }

        // getDefaultValue is normalised, so it goes through the range before it is compared with
        // the table's plain number.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);
        // A fresh processor must also start at that default, not merely declare it.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (row.id)->load(), row.defaultValue);
    }
}

TEST (ParameterLayout, NormalisedToPlainAtKnownPoints)
{
    TalvenoriscoAudioProcessor processor;
    // Converts and then snaps to the step, which gives the value a host position ends up as.
    auto plainAt = [&] (const char* id, float normalised)
    {
        const auto* parameter = processor.apvts.getParameter (id);
        return parameter->getNormalisableRange().snapToLegalValue (parameter->convertFrom0to1 (normalised));
    };

    // With skew 0.45 the midpoint becomes 0.5^(1/0.45), about 0.2143. That gives 20 + 580 * 0.2143
    // = 144.3, which snaps to 144.5 on the 0.5 grid.
    EXPECT_FLOAT_EQ (plainAt ("LOWCUT", 0.5f), 144.5f);
    // The same curve over a wider range: 800 + 17200 * 0.2143 is about 4486.
    EXPECT_FLOAT_EQ (plainAt ("HIGHCUT", 0.5f), 4486.0f);
    EXPECT_FLOAT_EQ (plainAt ("SHIMMER_PITCH", 0.5f), 0.0f);
    EXPECT_FLOAT_EQ (plainAt ("OUTGAIN", 0.5f), 0.0f);

    // The way back: (14000 - 800) / 17200 is about 0.767, and 0.767^0.45 is about 0.888.
    EXPECT_NEAR (processor.apvts.getParameter ("HIGHCUT")->getDefaultValue(), 0.888f, 0.001f);
    EXPECT_FLOAT_EQ (processor.apvts.getParameter ("LOWCUT")->getDefaultValue(), 0.0f);

    // FEEDBACK may pass unity, DECAY never reaches it.
    EXPECT_FLOAT_EQ (plainAt ("FEEDBACK", 1.0f), 1.2f);
    EXPECT_FLOAT_EQ (plainAt ("DECAY", 1.0f), 0.99f);
}

TEST (ParameterLayout, SwitchesHoldZeroOrOne)
{
    TalvenoriscoAudioProcessor processor;

    for (auto* id : {"FREEZE", "REVERSE", "SHIMMER_PITCH_LOCK"})
    {
        auto* parameter = processor.apvts.getParameter (id);
        // A host may send values between the ends. 0.7 must be stored as exactly 1 and 0.3 as
        // exactly 0, and going up first proves that the switch moves both ways.
        parameter->setValueNotifyingHost (0.7f);
        EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), 1.0f) << id;
        parameter->setValueNotifyingHost (0.3f);
        EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), 0.0f) << id;
    }
}

TEST (ParameterLayout, DefaultsEqualTheInitPreset)
{
    TalvenoriscoAudioProcessor fresh, preset;
    // Program 3 moves parameters off their defaults first, the pitch lock among them, so program 0
    // has to bring them back itself.
    preset.setCurrentProgram (3);
    preset.setCurrentProgram (0);

    for (auto* parameter : fresh.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        // Compared exactly: the default and the preset value must come out as the same float.
        EXPECT_EQ (fresh.apvts.getRawParameterValue (id)->load(),
                   preset.apvts.getRawParameterValue (id)->load())
            << id;
    }
}
