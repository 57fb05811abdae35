// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "helpers/Signals.h"
#include "processor/TalvenoriscoAudioProcessor.h"

namespace testing_helpers
{
/** Sets a parameter by ID to a plain value, notifying listeners like a host. */
inline void setPlain (TalvenoriscoAudioProcessor& processor, const std::string& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float getPlain (TalvenoriscoAudioProcessor& processor, const std::string& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

/** A processor prepared at a rate and layout, with a render helper that feeds a
    whole signal through in blocks of a given size.
*/
struct RenderFixture
{
    explicit RenderFixture (double sampleRateToUse = 48000.0, int numChannelsToUse = 2, int maxBlock = 512)
        : sampleRate (sampleRateToUse)
        , numChannels (numChannelsToUse)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (sampleRate, maxBlock);
        processor.prepareToPlay (sampleRate, maxBlock);
    }

    void prepare() { processor.prepareToPlay (sampleRate, 512); }

    /** Processes a copy of the input in blocks of blockSize and returns the output. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int length = std::min (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                            length);
            processor.processBlock (block, midi);
        }

        return output;
    }

    double sampleRate;
    int numChannels;
    TalvenoriscoAudioProcessor processor;
};

} // namespace testing_helpers
