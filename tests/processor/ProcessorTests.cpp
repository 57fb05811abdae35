// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"

TEST (Processor, AnswersTheHost)
{
    TalvenoriscoAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Talvenorisco");
    EXPECT_EQ (processor.getTailLengthSeconds(), 30.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (Processor, ProgramsAreTheEightFactoryPresets)
{
    TalvenoriscoAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 8);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "01. Init Default");
    EXPECT_EQ (processor.getProgramName (5), "06. Korvel Bimodal Chaos");
    EXPECT_EQ (processor.getProgramName (7), "08. Infinite Suspension");
    EXPECT_TRUE (processor.getProgramName (8).isEmpty());
    EXPECT_TRUE (processor.getProgramName (-1).isEmpty());

    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "01. Init Default");
}

TEST (Processor, TwoProcessorsWithRandomizersGiveBitIdenticalOutput)
{
    // Every noise source, the randomizers' included, starts from its seed at prepare.
    using testing_helpers::setPlain;
    testing_helpers::RenderFixture first, second;

    for (auto* fixture : {&first, &second})
    {
        setPlain (fixture->processor, ParamIds::shimmerMix, 0.5f);
        setPlain (fixture->processor, ParamIds::warp, 0.7f);
        setPlain (fixture->processor, ParamIds::sizeRnd, 0.6f);
        setPlain (fixture->processor, ParamIds::shimmerPitchRnd, -0.8f);
        setPlain (fixture->processor, ParamIds::lowCutRnd, 0.4f);
        fixture->prepare();
    }

    const auto input = testing_helpers::makeNoise (2, 24000, 31);
    EXPECT_TRUE (testing_helpers::bitIdentical (first.render (input, 512), second.render (input, 512)))
        << "seed 31";
}
