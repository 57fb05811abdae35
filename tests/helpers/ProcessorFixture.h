#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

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

/** Seeded white noise in [-amplitude, amplitude). */
inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, uint32_t seed,
                                           float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random ((juce::int64)seed);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);

    return buffer;
}

inline juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    for (int c = 0; c < numChannels; ++c)
        buffer.setSample (c, 0, 1.0f);

    return buffer;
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

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c),
                         sizeof (float) * (size_t)a.getNumSamples()) != 0)
            return false;

    return true;
}
} // namespace testing_helpers
