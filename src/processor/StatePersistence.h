#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The saved state: the parameter tree as one line of XML inside the framework's
    binary wrapper ("VC2!" magic, text length, text, a zero byte). Message thread only.
*/
namespace StatePersistence
{
/** Replaces the block's content with the blob of the tree's current values. */
void save (juce::AudioProcessorValueTreeState& apvts, juce::MemoryBlock& destData);

/** Restores the parameters named in a blob. A blob that is too short, has another
    magic number, a non-positive length, text that is not XML or a foreign root
    element changes nothing; parameters the blob does not name keep their values.
*/
void restore (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes);
} // namespace StatePersistence
