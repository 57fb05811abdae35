// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatePersistence.h"

#include <cstring>
#include <filesystem>

namespace StatePersistence
{
namespace
{
const juce::Identifier idAttribute ("id");
const juce::Identifier valueAttribute ("value");
constexpr juce::uint32 magicNumber = 0x21324356; // "VC2!"
constexpr int headerSize = 8;
constexpr int maxNestingDepth = 16; // a state's elements nest two levels deep
constexpr int maxElements = 4096;   // a state holds one element per parameter and its root

/** The XML text inside a blob: the length field cut to the data. */
juce::Result findText (const void* data, int sizeInBytes, const char*& text, int& textSize)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return juce::Result::fail ("it is shorter than the state header");

    if (juce::ByteOrder::littleEndianInt (data) != magicNumber)
        return juce::Result::fail ("it does not start with the state marker \"VC2!\"");

    const auto length = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return juce::Result::fail ("its length field is " + juce::String (length));

    text = static_cast<const char*> (data) + headerSize;
    textSize = juce::jmin (length, sizeInBytes - headerSize);
    return juce::Result::ok();
}

bool startsWithAt (const char* text, int textSize, int index, const char* prefix)
{
    const auto length = (int)std::strlen (prefix);
    return index + length <= textSize && std::memcmp (text + index, prefix, (size_t)length) == 0;
}

/** The index just past the next terminator from index on, or textSize. */
int skipPast (const char* text, int textSize, int index, const char* terminator)
{
    for (; index < textSize; ++index)
        if (startsWithAt (text, textSize, index, terminator))
            return index + (int)std::strlen (terminator);

    return textSize;
}

/** Refuses elements that nest deeper than maxNestingDepth or number more
    than maxElements, counted as the framework's parser meets them: at the '>'
    of every opening tag, outside quoted attribute values, comments and CDATA.
    Where the parser gives up early this counts on, so it never counts fewer.
*/
juce::Result checkElements (const char* text, int textSize)
{
    int depth = 0;
    int count = 0;

    for (int i = 0; i < textSize;)
    {
        if (text[i] != '<')
            ++i;
        else if (startsWithAt (text, textSize, i, "<!--"))
            i = skipPast (text, textSize, i + 4, "-->");
        else if (startsWithAt (text, textSize, i, "<![CDATA["))
            i = skipPast (text, textSize, i + 9, "]]>");
        else if (startsWithAt (text, textSize, i, "<?"))
            i = skipPast (text, textSize, i + 2, "?>");
        else if (startsWithAt (text, textSize, i, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            i = skipPast (text, textSize, i + 2, ">");
        }
        else
        {
            char quote = 0;

            for (++i; i < textSize && (quote != 0 || text[i] != '>'); ++i)
                if (quote != 0 ? text[i] == quote : (text[i] == '"' || text[i] == '\''))
                    quote = quote != 0 ? 0 : text[i];

            if (i < textSize && ++count > maxElements)
                return juce::Result::fail ("it holds more than " + juce::String (maxElements) + " elements");

            if (i < textSize && text[i - 1] != '/' && ++depth > maxNestingDepth)
                return juce::Result::fail ("its elements nest deeper than " + juce::String (maxNestingDepth) +
                                           " levels");

            ++i;
        }
    }

    return juce::Result::ok();
}

// The framework's XML parser reads past the end of text that stops inside a
// UTF-8 sequence, never returns from a processing instruction after the
// declaration, and descends one call per element level, so elements nested
// some ten thousand deep overflow the stack. A damaged or hostile blob must do
// none of these, so such text is refused before it is parsed; so is a number
// of elements no state holds, which would only make the restore slow.
juce::Result checkSafeToParse (const char* text, int textSize)
{
    if (!juce::CharPointer_UTF8::isValidString (text, textSize))
        return juce::Result::fail ("its text is not valid UTF-8");

    for (int i = 1; i < textSize; ++i)
        if (startsWithAt (text, textSize, i, "<?"))
            return juce::Result::fail ("its text holds a processing instruction after the XML declaration");

    return checkElements (text, textSize);
}

// A value the framework's number parser reads as NaN or infinity ("nan", "inf")
// would reach the engine as a parameter value; such an element is left out, so
// its parameter keeps its current value. One walk over the children: the
// tree is rebuilt from the elements that stay.
juce::ValueTree toTreeWithoutNonFiniteValues (const juce::XmlElement& root)
{
    const auto full = juce::ValueTree::fromXml (root);
    juce::ValueTree tree (full.getType());
    tree.copyPropertiesFrom (full, nullptr);

    for (const auto& child : full)
        if (!child.hasProperty (valueAttribute) ||
            std::isfinite (child[valueAttribute].toString().getDoubleValue()))
            tree.appendChild (child.createCopy(), nullptr);

    return tree;
}

juce::RangedAudioParameter& asRanged (juce::AudioProcessorParameter* parameter)
{
    return dynamic_cast<juce::RangedAudioParameter&> (*parameter);
}

// The tree sets every parameter that the new state does not name back to its
// default; naming them with their current values keeps them as they are.
void addCurrentValuesOfUnnamedParameters (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& tree)
{
    for (auto* parameter : apvts.processor.getParameters())
    {
        const auto& id = asRanged (parameter).getParameterID();

        if (tree.getChildWithProperty (idAttribute, id).isValid())
            continue;

        juce::ValueTree element ("PARAM");
        element.setProperty (idAttribute, id, nullptr);
        // As text, the form the value has when it comes from XML.
        element.setProperty (valueAttribute,
                             juce::var ((double)apvts.getRawParameterValue (id)->load()).toString(), nullptr);
        tree.appendChild (element, nullptr);
    }
}

// The tree only writes a parameter whose plain value changes. A switch keeps
// whatever normalised value a host gave it (0.3 reads as off), so restoring
// "off" into it would leave 0.3 standing; every parameter is therefore set to
// the normalised form of the plain value it now holds.
void normaliseToPlainValues (juce::AudioProcessorValueTreeState& apvts)
{
    for (auto* parameter : apvts.processor.getParameters())
    {
        auto& ranged = asRanged (parameter);
        const auto plain = apvts.getRawParameterValue (ranged.getParameterID())->load();
        const auto normalised = ranged.convertTo0to1 (plain);

        if (ranged.getValue() != normalised)
            ranged.setValueNotifyingHost (normalised);
    }
}
} // namespace

void save (juce::AudioProcessorValueTreeState& apvts, juce::MemoryBlock& destData)
{
    destData.reset();

    if (auto xml = apvts.copyState().createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

juce::Result parse (const void* data, int sizeInBytes, std::unique_ptr<juce::XmlElement>& xml)
{
    const char* text = nullptr;
    int textSize = 0;

    if (auto found = findText (data, sizeInBytes, text, textSize); found.failed())
        return found;

    if (auto safe = checkSafeToParse (text, textSize); safe.failed())
        return safe;

    xml = juce::parseXML (juce::String::fromUTF8 (text, textSize));
    return xml != nullptr ? juce::Result::ok() : juce::Result::fail ("its text is not XML");
}

juce::Result restore (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes)
{
    std::unique_ptr<juce::XmlElement> xml;

    if (auto parsed = parse (data, sizeInBytes, xml); parsed.failed())
        return parsed;

    const auto stateType = apvts.state.getType().toString();

    if (!xml->getTagName().equalsIgnoreCase (stateType))
        return juce::Result::fail ("its root element is <" + xml->getTagName() + ">, not <" + stateType +
                                   ">");

    auto tree = toTreeWithoutNonFiniteValues (*xml);
    addCurrentValuesOfUnnamedParameters (apvts, tree);
    apvts.replaceState (tree);
    normaliseToPlainValues (apvts);
    return juce::Result::ok();
}

juce::Result readFile (const juce::File& file, juce::MemoryBlock& data)
{
    // A FIFO or a device would block the reader or never end.
    std::error_code error;

    if (!std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
        return juce::Result::fail ("it is not a regular file");

    juce::FileInputStream in (file);

    if (!in.openedOk())
        return juce::Result::fail ("it cannot be read: " + in.getStatus().getErrorMessage());

    data.reset();
    in.readIntoMemoryBlock (data, (ssize_t)maxFileBytes + 1);

    if (data.getSize() > maxFileBytes)
        return juce::Result::fail ("it is larger than 1 MB");

    return juce::Result::ok();
}
} // namespace StatePersistence
