// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

class TalvenoriscoAudioProcessor;

/** Every parameter's normalised value, in the processor's parameter order, and
    the name of the preset last loaded: what a preset sets, and what one undo
    step puts back. Message thread only.
*/
struct ParameterSnapshot
{
    std::vector<float> values;
    juce::String presetName; // as the bar shows it, without the modified mark

    /** The processor's current values and preset name. */
    static ParameterSnapshot of (TalvenoriscoAudioProcessor& processor);

    /** The values a factory program sets. */
    static ParameterSnapshot ofFactoryPreset (int index);

    /** The values the state restore leaves in a fresh processor, or the reason
        the state is refused.
    */
    static juce::Result ofState (const juce::MemoryBlock& state, ParameterSnapshot& snapshot);

    /** Sets every parameter whose value differs, each as one gesture the host is
        told of, then the preset name.
    */
    void applyTo (TalvenoriscoAudioProcessor& processor) const;

    /** True when every value lies within a hair of the other's (the state's text
        form and the normalised form of a plain value may differ in the last bit).
    */
    bool hasSameValuesAs (const ParameterSnapshot& other) const;

    bool operator== (const ParameterSnapshot& other) const;
    bool operator!= (const ParameterSnapshot& other) const { return !(*this == other); }
};
