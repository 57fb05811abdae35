// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MalformedStateBlobs.h"
#include "helpers/ProcessorFixture.h"
#include "processor/StatePersistence.h"

using malformed_state::blobOf;
using testing_helpers::getPlain;
using testing_helpers::setPlain;

namespace
{
std::map<juce::String, float> snapshotOf (TalvenoriscoAudioProcessor& processor)
{
    std::map<juce::String, float> values;

    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        values[id] = getPlain (processor, id.toStdString());
    }

    return values;
}

void scramble (TalvenoriscoAudioProcessor& processor, uint32_t seed)
{
    juce::Random random ((juce::int64)seed);

    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}
} // namespace

TEST (StatePersistence, BlobLayoutIsTheFrameworkWrapperAroundOneLineOfXml)
{
    TalvenoriscoAudioProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    ASSERT_GT (blob.getSize(), 9u);
    const auto* bytes = static_cast<const uint8_t*> (blob.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t)blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const juce::String text =
        juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int)blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getNumChildElements(), 28);

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_TRUE (child->hasAttribute ("id") && child->hasAttribute ("value"));
    }
}

TEST (StatePersistence, RoundTripRestoresEveryParameterAndSavesTheSameBytes)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE (seed);
        TalvenoriscoAudioProcessor source, target;
        scramble (source, seed);

        juce::MemoryBlock blob;
        source.getStateInformation (blob);
        target.setStateInformation (blob.getData(), (int)blob.getSize());
        EXPECT_EQ (snapshotOf (target), snapshotOf (source));

        juce::MemoryBlock second;
        target.getStateInformation (second);
        EXPECT_EQ (second, blob);
    }

    TalvenoriscoAudioProcessor fresh, restored;
    juce::MemoryBlock defaults;
    fresh.getStateInformation (defaults);
    scramble (restored, 9);
    restored.setStateInformation (defaults.getData(), (int)defaults.getSize());
    EXPECT_EQ (snapshotOf (restored), snapshotOf (fresh));
}

TEST (StatePersistence, RestoreKeepsProgramIndex)
{
    TalvenoriscoAudioProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    processor.setCurrentProgram (4);
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_FLOAT_EQ (getPlain (processor, "FEEDBACK"), 0.8f);
}

TEST (StatePersistence, PartialBlobChangesOnlyTheNamedParameters)
{
    TalvenoriscoAudioProcessor processor;
    setPlain (processor, "MIX", 0.25f);
    setPlain (processor, "DECAY", 0.7f);
    const auto before = snapshotOf (processor);

    const auto blob = blobOf (R"(<Parameters><PARAM id="SIZE" value="3.5"/><PARAM id="FREEZE" value="1"/>)"
                              R"(<PARAM id="NO_SUCH_ID" value="2"/><PARAM id="LOWCUT"/></Parameters>)");
    processor.setStateInformation (blob.getData(), (int)blob.getSize());

    TalvenoriscoAudioProcessor reference; // what the parameter holds for 3.5 after its range's rounding
    setPlain (reference, "SIZE", 3.5f);

    auto expected = before;
    expected["SIZE"] = getPlain (reference, "SIZE");
    expected["FREEZE"] = 1.0f;
    expected["LOWCUT"] = 20.0f; // named without a value: back to its default
    EXPECT_EQ (snapshotOf (processor), expected);
}

TEST (StatePersistence, LowerCaseRootAndOversizedLengthAreAccepted)
{
    TalvenoriscoAudioProcessor processor;
    auto blob = blobOf (R"(<parameters><PARAM id="MIX" value="0.3"/></parameters>)");
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    EXPECT_FLOAT_EQ (getPlain (processor, "MIX"), 0.3f);

    // A length field larger than the data is cut to the data.
    blob = blobOf (R"(<Parameters><PARAM id="MIX" value="0.6"/></Parameters>)");
    static_cast<uint32_t*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian (100000u);
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    EXPECT_FLOAT_EQ (getPlain (processor, "MIX"), 0.6f);
}

class MalformedStateBlob : public ::testing::TestWithParam<malformed_state::Case>
{
};

TEST_P (MalformedStateBlob, ChangesNothing)
{
    const auto& blob = GetParam().blob;
    TalvenoriscoAudioProcessor processor;
    scramble (processor, 42);
    const auto before = snapshotOf (processor);
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    EXPECT_EQ (snapshotOf (processor), before);
}

TEST_P (MalformedStateBlob, IsRefusedWithTheReason)
{
    const auto& [name, blob, reasonPart] = GetParam();
    TalvenoriscoAudioProcessor processor;
    const auto result = StatePersistence::restore (processor.apvts, blob.getData(), (int)blob.getSize());

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (reasonPart)) << result.getErrorMessage();
}

INSTANTIATE_TEST_SUITE_P (Cases, MalformedStateBlob, ::testing::ValuesIn (malformed_state::cases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (StatePersistence, AParameterStateIsRestoredWithoutAReason)
{
    TalvenoriscoAudioProcessor processor;
    const auto blob = blobOf (R"(<Parameters><PARAM id="MIX" value="0.9"/></Parameters>)");
    const auto result = StatePersistence::restore (processor.apvts, blob.getData(), (int)blob.getSize());

    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_FLOAT_EQ (getPlain (processor, "MIX"), 0.9f);
}

// A host may leave a switch anywhere between 0 and 1 (0.3 reads as off); a
// restore must still leave every parameter at exactly what the state holds.
TEST (StatePersistence, EveryParameterReportsTheNormalisedFormOfTheRestoredValue)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u})
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        TalvenoriscoAudioProcessor processor;
        scramble (processor, seed);

        std::vector<float> saved;

        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            saved.push_back (
                ranged->convertTo0to1 (getPlain (processor, ranged->getParameterID().toStdString())));
        }

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        scramble (processor, seed + 100);
        processor.setStateInformation (blob.getData(), (int)blob.getSize());

        for (int index = 0; index < processor.getParameters().size(); ++index)
        {
            auto* parameter = processor.getParameters()[index];
            EXPECT_EQ (parameter->getValue(), saved[(size_t)index]) << parameter->getName (64);
        }
    }
}

TEST (StatePersistence, NonFiniteValuesLeaveTheirParametersAlone)
{
    TalvenoriscoAudioProcessor processor;
    setPlain (processor, "SIZE", 2.0f);
    setPlain (processor, "DECAY", 0.7f);
    const auto blob = blobOf (R"(<Parameters><PARAM id="SIZE" value="nan"/><PARAM id="DECAY" value="inf"/>)"
                              R"(<PARAM id="MIX" value="0.2"/></Parameters>)");
    processor.setStateInformation (blob.getData(), (int)blob.getSize());

    EXPECT_FLOAT_EQ (getPlain (processor, "SIZE"), 2.0f);
    EXPECT_FLOAT_EQ (getPlain (processor, "DECAY"), 0.7f);
    EXPECT_FLOAT_EQ (getPlain (processor, "MIX"), 0.2f);
}

// The probe's state: 200,000 sibling elements, 800 KB. It once made the restore
// walk the children from the start for each of them; now it is refused unread.
TEST (StatePersistence, HundredsOfThousandsOfSiblingsAreRefusedAndChangeNothing)
{
    TalvenoriscoAudioProcessor processor;
    setPlain (processor, "MIX", 0.25f);
    const auto blob =
        malformed_state::rawBlob ("<Parameters>" + malformed_state::nested ("<a/>", "", 200000) +
                                  R"(<PARAM id="MIX" value="0.9"/></Parameters>)");

    const auto result = StatePersistence::restore (processor.apvts, blob.getData(), (int)blob.getSize());
    EXPECT_TRUE (result.getErrorMessage().contains ("elements")) << result.getErrorMessage();
    EXPECT_FLOAT_EQ (getPlain (processor, "MIX"), 0.25f);
}

// Just under the element bound, non-finite values and unknown elements spread
// among the parameters are handled one by one as in a small state.
TEST (StatePersistence, AStateAtTheElementBoundRestoresLikeASmallOne)
{
    juce::String text = "<Parameters>";

    for (int i = 0; i < 4000; ++i)
        text << "<PARAM id=\"UNKNOWN_" << i << "\" value=\"" << (i % 2 == 0 ? "nan" : "1") << "\"/>";

    text << R"(<PARAM id="SIZE" value="inf"/><PARAM id="MIX" value="0.3"/><PARAM id="DECAY" value="0.7"/>)"
         << "</Parameters>";

    TalvenoriscoAudioProcessor processor;
    setPlain (processor, "SIZE", 2.0f);
    const auto blob = malformed_state::rawBlob (text.toStdString());
    const auto result = StatePersistence::restore (processor.apvts, blob.getData(), (int)blob.getSize());

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_FLOAT_EQ (getPlain (processor, "SIZE"), 2.0f);
    EXPECT_FLOAT_EQ (getPlain (processor, "MIX"), 0.3f);
    EXPECT_FLOAT_EQ (getPlain (processor, "DECAY"), 0.7f);
}
