// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Blobs that are not a parameter state, each with a word of the reason the
// restore gives for refusing it. The state tests hand them to the processor,
// the renderer tests to the program as --state files.

#include <ostream>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

namespace malformed_state
{
/** The framework's blob around the XML of some text. */
inline juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), blob);
    return blob;
}

/** A blob around text as it stands, valid XML or not. */
inline juce::MemoryBlock rawBlob (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int)text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Elements opened count times, then closed. */
inline std::string nested (const std::string& open, const std::string& close, int count)
{
    std::string text;

    for (int i = 0; i < count; ++i)
        text += open;

    for (int i = 0; i < count; ++i)
        text += close;

    return text;
}

struct Case
{
    const char* name;
    juce::MemoryBlock blob;
    const char* reasonPart;
};

/** Names a case in a test's failure message. */
inline void PrintTo (const Case& testCase, std::ostream* out)
{
    *out << testCase.name;
}

inline std::vector<Case> cases()
{
    const auto good = blobOf (R"(<Parameters><PARAM id="MIX" value="0.9"/></Parameters>)");
    auto withWord = [&] (int wordIndex, juce::uint32 word)
    {
        auto blob = good;
        static_cast<juce::uint32*> (blob.getData())[wordIndex] = juce::ByteOrder::swapIfBigEndian (word);
        return blob;
    };

    return {
        {"Empty", juce::MemoryBlock(), "shorter than the state header"},
        {"EightBytes", juce::MemoryBlock (good.getData(), 8), "shorter than the state header"},
        {"WrongMagic", withWord (0, 0x12345678u), "VC2!"},
        {"ZeroLength", withWord (1, 0), "length field is 0"},
        {"NegativeLength", withWord (1, (juce::uint32)-5), "length field is -5"},
        {"NotXml", rawBlob ("not xml!!"), "not XML"},
        {"ForeignRoot", blobOf (R"(<Settings><PARAM id="MIX" value="0.9"/></Settings>)"), "<Settings>"},
        // The framework's parser would read past the text, or never return.
        {"TextEndingInsideAUtf8Sequence",
         rawBlob (std::string (R"(<Parameters><PARAM id="MIX" value="0.9"/>)") + "\xE2\x82"), "UTF-8"},
        {"ProcessingInstructionInTheContent",
         rawBlob (R"(<Parameters><?x?>b<PARAM id="MIX" value="0.9"/></Parameters>)"),
         "processing instruction"},
        // Tens of thousands of levels overflow the parser's stack; close tags inside
        // quoted attribute values must not hide them.
        {"DeeplyNested", rawBlob ("<Parameters>" + nested ("<a>", "</a>", 50000) + "</Parameters>"),
         "nest deeper"},
        // No state holds thousands of elements; so many only make the restore slow.
        {"ThousandsOfSiblings", rawBlob ("<Parameters>" + nested ("<a/>", "", 5000) + "</Parameters>"),
         "more than 4096 elements"},
        {"DeeplyNestedBehindQuotedCloseTags",
         rawBlob ("<Parameters>" + nested (R"(<a x="</a></a>/>">)", "</a>", 30000) + "</Parameters>"),
         "nest deeper"},
    };
}
} // namespace malformed_state
