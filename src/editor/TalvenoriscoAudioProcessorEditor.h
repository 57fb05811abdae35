#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/TalvenoriscoAudioProcessor.h"

class TalvenoriscoAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TalvenoriscoAudioProcessorEditor (TalvenoriscoAudioProcessor&);

    void paint (juce::Graphics&) override;

private:
    TalvenoriscoAudioProcessor& audioProcessor;
};
