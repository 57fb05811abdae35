#include "StatePersistence.h"

namespace StatePersistence
{
namespace
{
const juce::Identifier idAttribute ("id");
const juce::Identifier valueAttribute ("value");

// The framework's XML parser reads past the end of text that stops inside a
// UTF-8 sequence, and never returns from a processing instruction after the
// declaration. A damaged or hostile blob must do neither, so such text is
// refused before it is parsed.
bool isSafeToParse (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true;

    const auto length = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto textSize = juce::jmin (length, sizeInBytes - 8);
    const auto* text = static_cast<const char*> (data) + 8;

    if (textSize <= 0)
        return true;

    if (!juce::CharPointer_UTF8::isValidString (text, textSize))
        return false;

    for (int i = 1; i + 1 < textSize; ++i)
        if (text[i] == '<' && text[i + 1] == '?')
            return false;

    return true;
}

// A value the framework's number parser reads as NaN or infinity ("nan", "inf")
// would reach the engine as a parameter value; such an element is left out, so
// its parameter keeps its current value.
void dropNonFiniteValues (juce::XmlElement& root)
{
    for (int i = root.getNumChildElements(); --i >= 0;)
    {
        auto* child = root.getChildElement (i);

        if (child->hasAttribute (valueAttribute.toString()) &&
            !std::isfinite (child->getDoubleAttribute (valueAttribute.toString())))
            root.removeChildElement (child, true);
    }
}

// The tree sets every parameter that the new state does not name back to its
// default; naming them with their current values keeps them as they are.
void addCurrentValuesOfUnnamedParameters (juce::AudioProcessorValueTreeState& apvts, juce::XmlElement& root)
{
    for (auto* parameter : apvts.processor.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();

        if (root.getChildByAttribute (idAttribute.toString(), id) != nullptr)
            continue;

        auto* element = root.createNewChildElement ("PARAM");
        element->setAttribute (idAttribute, id);
        element->setAttribute (valueAttribute, (double)apvts.getRawParameterValue (id)->load());
    }
}
} // namespace

void save (juce::AudioProcessorValueTreeState& apvts, juce::MemoryBlock& destData)
{
    destData.reset();

    if (auto xml = apvts.copyState().createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void restore (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes)
{
    if (data == nullptr || !isSafeToParse (data, sizeInBytes))
        return;

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    dropNonFiniteValues (*xml);
    addCurrentValuesOfUnnamedParameters (apvts, *xml);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
}
} // namespace StatePersistence
