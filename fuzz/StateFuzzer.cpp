// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for setStateInformation: whatever bytes a host or a
// damaged session file hands over, nothing crashes, a blob that is not a
// parameter state leaves every parameter exactly as it was, an accepted one
// leaves every parameter inside its range, and the engine keeps producing
// finite audio afterwards.
//
// Built in its own tree by scripts/test.d/40-fuzz-state.sh, which also seeds
// the corpus with real blobs (see StateCorpusWriter.cpp).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "helpers/Signals.h"
#include "processor/StatePersistence.h"
#include "processor/TalvenoriscoAudioProcessor.h"

namespace
{
constexpr int blockSize = 16;

/** One processor for the whole run, prepared like a host prepares it. */
struct FuzzHost
{
    FuzzHost()
    {
        // A state far from the defaults, so an untouched parameter is visible.
        processor.setCurrentProgram (5);
        processor.getStateInformation (startState);
        processor.prepareToPlay (44100.0, blockSize);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TalvenoriscoAudioProcessor processor;
    juce::MemoryBlock startState;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;
};

FuzzHost& fuzzHost()
{
    static FuzzHost host;
    return host;
}

std::vector<float> normalisedValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

/** Whether a blob is a parameter state the processor must accept: one the
    state's parser takes (the "VC2!" magic, a positive length, text that is
    safe to parse and XML) whose root element is "Parameters" in any letter
    case.
*/
bool isParameterState (const std::uint8_t* data, size_t size)
{
    std::unique_ptr<juce::XmlElement> xml;
    return StatePersistence::parse (data, (int)size, xml).wasOk() &&
           xml->getTagName().equalsIgnoreCase ("Parameters");
}

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    std::abort();
}
} // namespace

// libFuzzer's entry point, called once per generated input.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size > (size_t)std::numeric_limits<int>::max())
        return 0;

    auto& host = fuzzHost();
    auto& processor = host.processor;
    processor.setStateInformation (host.startState.getData(), (int)host.startState.getSize());
    const auto before = normalisedValues (processor);

    processor.setStateInformation (data, (int)size);
    const auto after = normalisedValues (processor);

    if (!isParameterState (data, size) && !sameBits (before, after))
        fail ("a rejected blob changed the parameters");

    for (const float value : after)
        if (!(value >= 0.0f && value <= 1.0f))
            fail ("a restored parameter left its range");

    for (int channel = 0; channel < host.buffer.getNumChannels(); ++channel)
        for (int i = 0; i < blockSize; ++i)
            host.buffer.setSample (channel, i, i % 2 == 0 ? 0.5f : -0.5f);

    processor.processBlock (host.buffer, host.midi);

    if (!testing_helpers::allFinite (host.buffer))
        fail ("non-finite output after a restore");

    return 0;
}
