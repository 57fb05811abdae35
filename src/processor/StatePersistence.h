// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The saved state: the parameter tree as one line of XML inside the framework's
    binary wrapper ("VC2!" magic, text length, text, a zero byte). Message thread only.
*/
namespace StatePersistence
{
/** Replaces the block's content with the blob of the tree's current values. */
void save (juce::AudioProcessorValueTreeState& apvts, juce::MemoryBlock& destData);

/** A state file is about a kilobyte; reading stops well beyond that. */
constexpr size_t maxFileBytes = 1 << 20;

/** Reads a state file (a blob as save() writes it) into data. Anything but a
    regular file (a folder, a FIFO, a device), a file that cannot be read and one
    larger than maxFileBytes is refused with the reason; the blob itself is not
    checked here.
*/
juce::Result readFile (const juce::File& file, juce::MemoryBlock& data);

/** The XML text of a blob, parsed, or the reason it is refused: it is too short,
    has another magic number, a non-positive length, or text that is not safe to
    parse or not XML.
*/
juce::Result parse (const void* data, int sizeInBytes, std::unique_ptr<juce::XmlElement>& xml);

/** Restores the parameters named in a blob; the one restore of the plugin and the
    renderer. A blob that is too short, has another magic number, a non-positive
    length, text that is not safe to parse or not XML, or a foreign root element
    changes nothing and is refused with the reason. Parameters the blob does not
    name keep their values. Afterwards every parameter reports the normalised form
    of its plain value, so a switch a host left between 0 and 1 reads 0 or 1 again.
*/
juce::Result restore (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes);
} // namespace StatePersistence
