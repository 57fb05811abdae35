// SPDX-License-Identifier: GPL-3.0-or-later
// The state records the preset last loaded, as one attribute older versions ignore.

#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"
#include "processor/StatePersistence.h"

namespace
{
using testing_helpers::getPlain;
using testing_helpers::setPlain;

// Checks that a saved state carries the name of the preset last loaded and that restoring brings
// it back without touching the sound. The helpers turn a processor into its state blob, the blob
// into XML and XML back into a blob, which lets a test look at the "preset" attribute or take it
// out. Tests then restore such blobs into other processors and compare names, values and the bytes
// saved again.
juce::MemoryBlock stateOf (TalvenoriscoAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// A parse failure is reported by EXPECT_TRUE but does not stop the caller, which still receives
// the pointer.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& state)
{
    std::unique_ptr<juce::XmlElement> xml;
    EXPECT_TRUE (StatePersistence::parse (state.getData(), (int)state.getSize(), xml).wasOk());
    return xml;
}

// Undoes xmlOf: wraps edited XML in the framework's binary form, so setStateInformation can read
// it.
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    return state;
}

TEST (LoadedPresetName, AFreshProcessorShowsTheFirstProgramAndRecordsNothing)
{
    TalvenoriscoAudioProcessor processor;
    EXPECT_EQ (processor.getLoadedPresetName(), "01. Init Default");
    // The name shown is the first program's, yet it is not written to the state, because nothing
    // has been loaded.
    EXPECT_FALSE (xmlOf (stateOf (processor))->hasAttribute ("preset"));
}

TEST (LoadedPresetName, RestoringAStateShowsThePresetItRecords)
{
    TalvenoriscoAudioProcessor source;
    source.setCurrentProgram (2);
    // Moves a control after loading: the recorded name must survive the edit, and the edited value
    // must come back with it.
    setPlain (source, ParamIds::mix, 0.3f);
    const auto state = stateOf (source);
    EXPECT_EQ (xmlOf (state)->getStringAttribute ("preset"), "03. Angelic Cathedral");

    TalvenoriscoAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int)state.getSize());

    EXPECT_EQ (restored.getLoadedPresetName(), "03. Angelic Cathedral");
    EXPECT_EQ (restored.getCurrentProgram(), 0); // the program number stays as hosts know it
    EXPECT_FLOAT_EQ (getPlain (restored, ParamIds::mix), 0.3f);
}

TEST (LoadedPresetName, AStateWithoutTheAttributeShowsTheProgramAndLoadsTheSameSound)
{
    TalvenoriscoAudioProcessor source;
    source.setCurrentProgram (6);
    auto xml = xmlOf (stateOf (source));
    xml->removeAttribute ("preset");
    const auto older = blobOf (*xml);

    TalvenoriscoAudioProcessor withName, withoutName;
    // Both start on program 4, so the fallback name differs from that of a fresh processor and
    // from the one recorded in the state.
    withName.setCurrentProgram (4);
    withoutName.setCurrentProgram (4);
    const auto state = stateOf (source);
    withName.setStateInformation (state.getData(), (int)state.getSize());
    withoutName.setStateInformation (older.getData(), (int)older.getSize());

    EXPECT_EQ (withoutName.getLoadedPresetName(), "05. Scorched Tape Meltdown");
    EXPECT_EQ (withName.getLoadedPresetName(), "07. Ghost In The Void");

    // The attribute changes no parameter, and the rest of the blob is as before.
    for (const auto* parameter : source.getParameters())
        EXPECT_EQ (parameter->getValue(),
                   withoutName.getParameters()[parameter->getParameterIndex()]->getValue());

    // Saving again gives the same bytes. The second check also shows that program 4, loaded before
    // the restore, leaves no name behind in the saved state.
    EXPECT_EQ (stateOf (withName), state);
    EXPECT_EQ (stateOf (withoutName), older);
}

TEST (LoadedPresetName, AUserPresetIsRestoredUnderItsName)
{
    TalvenoriscoAudioProcessor source;
    setPlain (source, ParamIds::size, 9.5f);
    const auto state = stateOf (source);

    TalvenoriscoAudioProcessor processor;
    // The name comes from the caller, as the state itself was saved with no preset loaded.
    ASSERT_TRUE (processor.restorePreset (state, "Big Room").wasOk());
    EXPECT_EQ (processor.getLoadedPresetName(), "Big Room");
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::size), 9.5f);

    // Ten bytes cut the blob short. The restore must fail and leave the earlier name in place.
    const juce::MemoryBlock damaged (state.getData(), 10);
    EXPECT_TRUE (processor.restorePreset (damaged, "Broken").failed());
    EXPECT_EQ (processor.getLoadedPresetName(), "Big Room");
}
} // namespace
