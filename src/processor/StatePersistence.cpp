#include "StatePersistence.h"

namespace StatePersistence
{
namespace
{
// A value the framework's number parser reads as NaN or infinity ("nan", "inf")
// would reach the engine as a parameter value; such an element is left out, so
// its parameter keeps its current value.
void dropNonFiniteValues (juce::XmlElement& root)
{
    static const juce::Identifier valueAttribute ("value");

    for (int i = root.getNumChildElements(); --i >= 0;)
    {
        auto* child = root.getChildElement (i);

        if (child->hasAttribute (valueAttribute.toString())
            && ! std::isfinite (child->getDoubleAttribute (valueAttribute.toString())))
            root.removeChildElement (child, true);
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
    if (data == nullptr)
        return;

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    dropNonFiniteValues (*xml);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
}
} // namespace StatePersistence
