#include "TalvenoriscoAudioProcessorEditor.h"

TalvenoriscoAudioProcessorEditor::TalvenoriscoAudioProcessorEditor (TalvenoriscoAudioProcessor& p)
    : AudioProcessorEditor (p)
    , audioProcessor (p)
{
    setSize (940, 490);
}

void TalvenoriscoAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xFF100A12)); }
