#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"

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

juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), blob);
    return blob;
}

/** A blob around text as it stands, valid XML or not. */
juce::MemoryBlock rawBlob (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int)text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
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

TEST (StatePersistence, MalformedBlobsChangeNothing)
{
    const auto good = blobOf (R"(<Parameters><PARAM id="MIX" value="0.9"/></Parameters>)");
    auto withLength = [&] (int32_t length)
    {
        auto blob = good;
        static_cast<int32_t*> (blob.getData())[1] =
            (int32_t)juce::ByteOrder::swapIfBigEndian ((uint32_t)length);
        return blob;
    };
    auto withMagic = [&] (uint32_t magic)
    {
        auto blob = good;
        static_cast<uint32_t*> (blob.getData())[0] = juce::ByteOrder::swapIfBigEndian (magic);
        return blob;
    };

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"empty", juce::MemoryBlock()},
        {"eight bytes", juce::MemoryBlock (good.getData(), 8)},
        {"wrong magic", withMagic (0x12345678u)},
        {"zero length", withLength (0)},
        {"negative length", withLength (-5)},
        {"not xml", rawBlob ("not xml!!")},
        {"foreign root", blobOf (R"(<Settings><PARAM id="MIX" value="0.9"/></Settings>)")},
        // The framework's parser would read past the text, or never return.
        {"text ending inside a UTF-8 sequence",
         rawBlob (std::string (R"(<Parameters><PARAM id="MIX" value="0.9"/>)") + "\xE2\x82")},
        {"processing instruction in the content",
         rawBlob (R"(<Parameters><?x?>b<PARAM id="MIX" value="0.9"/></Parameters>)")},
    };

    for (const auto& [name, blob] : cases)
    {
        TalvenoriscoAudioProcessor processor;
        scramble (processor, 42);
        const auto before = snapshotOf (processor);
        processor.setStateInformation (blob.getData(), (int)blob.getSize());
        EXPECT_EQ (snapshotOf (processor), before) << name;
    }
}

TEST (StatePersistence, NonFiniteValuesLeaveTheirParametersAlone)
{
    TalvenoriscoAudioProcessor processor;
    setPlain (processor, "SIZE", 2.0f);
    const auto blob = blobOf (R"(<Parameters><PARAM id="SIZE" value="nan"/><PARAM id="DECAY" value="inf"/>)"
                              R"(<PARAM id="MIX" value="0.2"/></Parameters>)");
    processor.setStateInformation (blob.getData(), (int)blob.getSize());

    EXPECT_FLOAT_EQ (getPlain (processor, "SIZE"), 2.0f);
    EXPECT_FLOAT_EQ (getPlain (processor, "DECAY"), 0.5f);
    EXPECT_FLOAT_EQ (getPlain (processor, "MIX"), 0.2f);
}
