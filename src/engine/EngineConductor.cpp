#include "processor/TalvenoriscoAudioProcessor.h"

// Placeholder conductor: the audio passes through unchanged while the
// randomizer bank keeps its per-sample cadence.
void TalvenoriscoAudioProcessor::prepareEngine (double, int) {}

void TalvenoriscoAudioProcessor::runEngine (juce::AudioBuffer<float>& buffer, int, const BlockSettings&) noexcept
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        randomizerBank.tick();
}
