// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshots of every parameter: what a preset sets and what an undo step puts back.

#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"
#include "presets/ParameterSnapshot.h"
#include "processor/FactoryPresets.h"

namespace
{
using testing_helpers::getPlain;
using testing_helpers::setPlain;

TEST (ParameterSnapshotTest, AFactorySnapshotHoldsWhatTheProgramSets)
{
    for (int index = 0; index < numFactoryPresets; ++index)
    {
        // Each program gets a processor of its own, so nothing left over from the previous program
        // can hide a parameter the preset fails to set.
        TalvenoriscoAudioProcessor processor;
        processor.setCurrentProgram (index);
        const auto snapshot = ParameterSnapshot::ofFactoryPreset (index);

        EXPECT_EQ (snapshot, ParameterSnapshot::of (processor)) << index;
        EXPECT_EQ (snapshot.presetName, factoryPresets[(size_t)index].name);
        EXPECT_EQ (snapshot.values.size(), (size_t)processor.getParameters().size());
    }
}

TEST (ParameterSnapshotTest, ApplyingPutsBackEveryValueAndTheName)
{
    TalvenoriscoAudioProcessor processor;
    processor.setCurrentProgram (6);
    const auto before = ParameterSnapshot::of (processor);

    processor.setCurrentProgram (3);
    setPlain (processor, ParamIds::mix, 0.11f);
    // Without a real difference at this point, an applyTo that did nothing would still pass the
    // checks below.
    ASSERT_NE (ParameterSnapshot::of (processor), before);

    before.applyTo (processor);
    EXPECT_EQ (ParameterSnapshot::of (processor), before);
    // Program indices count from 0 and the names from 1, so index 6 is the preset numbered 07.
    EXPECT_EQ (processor.getLoadedPresetName(), "07. Ghost In The Void");
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::reverse), 1.0f);
}

TEST (ParameterSnapshotTest, AStateSnapshotMatchesTheRestoredProcessorOrGivesTheReason)
{
    TalvenoriscoAudioProcessor source;
    source.setCurrentProgram (4);
    setPlain (source, ParamIds::size, 7.25f);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    ParameterSnapshot snapshot;
    ASSERT_TRUE (ParameterSnapshot::ofState (state, snapshot).wasOk());

    TalvenoriscoAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_EQ (snapshot, ParameterSnapshot::of (restored));
    EXPECT_TRUE (snapshot.hasSameValuesAs (ParameterSnapshot::of (source)));

    // Keeps only the first 12 bytes of the state. Reading it must fail and leave the output
    // snapshot as it was, here still without values.
    const juce::MemoryBlock damaged (state.getData(), 12);
    ParameterSnapshot untouched;
    EXPECT_TRUE (ParameterSnapshot::ofState (damaged, untouched).failed());
    EXPECT_TRUE (untouched.values.empty());
}

TEST (ParameterSnapshotTest, SameValuesToleratesOnlyAHair)
{
    TalvenoriscoAudioProcessor processor;
    auto a = ParameterSnapshot::of (processor);
    auto b = a;
    b.values[3] += 2.0e-6f;
    EXPECT_TRUE (a.hasSameValuesAs (b));

    // The smallest step of a fader (0.01 in -1..1) is far larger.
    b.values[3] += 0.005f;
    // On a 0..1 scale, 0.01 of a range 2 wide is 0.01 / 2 = 0.005, the amount just added. With the
    // earlier 2.0e-6 still in place, b is now about 0.005002 away from a.
    EXPECT_FALSE (a.hasSameValuesAs (b));
}
} // namespace
