// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the renderer's input path: whatever bytes an input file
// holds, they go through the program's own option parsing and libsndfile's
// reader with the renderer's checks,
// and end either in a refusal (a RenderError with its message) or in a render
// of finite audio of the expected length, written as a WAV file. A crash, a
// sanitizer report, an allocation beyond libFuzzer's limit or a hang is a
// finding. At most 0.1 s of each input is rendered, so the fuzzer stays fast.
//
// Built in its own tree by scripts/test.d/45-fuzz-render.sh, which also seeds
// the corpus (see RenderCorpusWriter.cpp).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "AudioFiles.h"
#include "RenderOptions.h"
#include "Renderer.h"
#include "helpers/Signals.h"

namespace
{
constexpr double maxRenderedSeconds = 0.1;
constexpr double tailSeconds = 0.05;

/** A scratch folder for the input and output files, and one processor for the
    whole run, prepared anew for each input as the program prepares its own.
*/
struct FuzzHost
{
    FuzzHost() { folder.createDirectory(); }
    ~FuzzHost() { folder.deleteRecursively(); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("talvenorisco-render-fuzz-" + juce::String (getpid()));
    const juce::File input = folder.getChildFile ("input.wav");
    const juce::File output = folder.getChildFile ("output.wav");
    TalvenoriscoAudioProcessor processor;
};

FuzzHost& fuzzHost()
{
    static FuzzHost host;
    return host;
}

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "render fuzzer: %s\n", what);
    std::abort();
}

void renderAsTheProgramDoes (FuzzHost& host)
{
    const juce::StringArray arguments{host.input.getFullPathName(),
                                      host.output.getFullPathName(),
                                      "--tail",
                                      juce::String (tailSeconds),
                                      "--block",
                                      "256"};
    const auto options = parseRenderOptions (arguments);

    auto input = makeInputSignal (options);
    const int numChannels = input.audio.getNumChannels();
    const int inputLength =
        juce::jmin (input.audio.getNumSamples(), (int)(maxRenderedSeconds * input.sampleRate));
    input.audio.setSize (numChannels, inputLength, true);

    const auto rendered = renderSignal (host.processor, input, options.tailSeconds, options.blockSize, {});

    if (rendered.getNumChannels() != numChannels ||
        rendered.getNumSamples() != inputLength + (int)std::round (tailSeconds * input.sampleRate))
        fail ("the render's length or channel count differs from its input's");

    if (!testing_helpers::allFinite (rendered))
        fail ("non-finite output");

    writeAudioFile (rendered, input.sampleRate, options.bitsPerSample, options.output);
}
} // namespace

// libFuzzer's entry point, called once per generated input.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& host = fuzzHost();
    host.input.replaceWithData (data, size);

    try
    {
        renderAsTheProgramDoes (host);
    }
    catch (const RenderError&)
    {
        // Refused with a message for the user: the expected way out.
    }

    host.output.deleteFile();
    return 0;
}
