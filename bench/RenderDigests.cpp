// SPDX-License-Identifier: GPL-3.0-or-later
// Golden renders that guard restructuring of the engine: every factory preset
// at 44.1, 48 and 96 kHz in blocks of 1, 17, 512 and 4096, plus a few
// scenarios that reach corners the presets do not (preset changes while
// playing, the read clamp at the smallest SIZE, mono, unusual rates). Each
// render is reduced to an FNV-1a digest of its sample bits.
//
// Usage:
//   talvenorisco_render_digests                  print "scenario digest" lines
//   talvenorisco_render_digests --check FILE     compare with FILE (exit 1 on any difference)
//   talvenorisco_render_digests --dump DIR       also write each render as raw floats into DIR
//   talvenorisco_render_digests --against DIR    relative RMS difference of each render to DIR's

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "OutputDigest.h"
#include "TestSignal.h"
#include "processor/FactoryPresets.h"
#include "processor/TalvenoriscoAudioProcessor.h"

namespace
{
constexpr double renderSeconds = 3.0;

/** Called before each block with the block's first sample index. */
using Automation = std::function<void (TalvenoriscoAudioProcessor&, int)>;

struct Scenario
{
    std::string name;
    int preset = 0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numChannels = 2;
    std::map<std::string, float> settings; // plain values applied after the preset
    Automation automation;
};

void setPlain (TalvenoriscoAudioProcessor& processor, const std::string& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::vector<Scenario> makeScenarios()
{
    std::vector<Scenario> scenarios;

    for (int preset = 0; preset < numFactoryPresets; ++preset)
        for (const double rate : {44100.0, 48000.0, 96000.0})
            for (const int block : {1, 17, 512, 4096})
            {
                Scenario s;
                s.name = "preset" + std::to_string (preset + 1) + "@" + std::to_string ((int)rate) + "/" +
                         std::to_string (block);
                s.preset = preset;
                s.sampleRate = rate;
                s.blockSize = block;
                scenarios.push_back (s);
            }

    // Every preset in turn while playing: glides, freeze and reverse ramps, randomizer restarts.
    for (const int block : {17, 512})
    {
        Scenario s;
        s.name = "preset-walk@48000/" + std::to_string (block);
        s.blockSize = block;
        s.automation = [] (TalvenoriscoAudioProcessor& processor, int sample)
        {
            const int program = sample / 9000 % numFactoryPresets;

            if (program != processor.getCurrentProgram())
                processor.setCurrentProgram (program);
        };
        scenarios.push_back (s);
    }

    // The smallest room with the deepest modulation and tape: reads hit the 1-sample clamp.
    for (const int block : {1, 512})
    {
        Scenario s;
        s.name = "tiny-room@48000/" + std::to_string (block);
        s.blockSize = block;
        s.settings = {{"SIZE", 0.1f},    {"MOD", 5.0f},         {"WARP", 1.0f},     {"FEEDBACK", 1.2f},
                      {"DECAY", 0.99f},  {"SHIMMER_MIX", 0.5f}, {"PREDELAY", 0.0f}, {"DIFFUSION", 1.0f},
                      {"MOD_RND", 1.0f}, {"SIZE_RND", -1.0f}};
        scenarios.push_back (s);
    }

    // The biggest room: the longest reads the lines can make.
    {
        Scenario s;
        s.name = "huge-room@48000/512";
        s.settings = {{"SIZE", 20.0f}, {"MOD", 5.0f}, {"WARP", 1.0f}, {"DECAY", 0.99f}, {"REVERSE", 1.0f}};
        scenarios.push_back (s);
    }

    {
        Scenario s;
        s.name = "mono-preset3@48000/512";
        s.preset = 2;
        s.numChannels = 1;
        scenarios.push_back (s);
    }

    for (const double rate : {8000.0, 22050.0, 192000.0})
    {
        Scenario s;
        s.name = "preset7@" + std::to_string ((int)rate) + "/512";
        s.preset = 6;
        s.sampleRate = rate;
        scenarios.push_back (s);
    }

    return scenarios;
}

/** Renders the burst signal through a fresh processor; returns the interleaved output. */
std::vector<float> render (const Scenario& scenario)
{
    TalvenoriscoAudioProcessor processor;
    const auto set =
        scenario.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    processor.setCurrentProgram (scenario.preset);

    for (const auto& [id, value] : scenario.settings)
        setPlain (processor, id, value);

    processor.setRateAndBufferSizeDetails (scenario.sampleRate, scenario.blockSize);
    processor.prepareToPlay (scenario.sampleRate, scenario.blockSize);

    std::vector<float> left, right;
    const auto frames = (size_t)(renderSeconds * scenario.sampleRate);
    bench_signal::makeBursts (left, right, frames);

    juce::AudioBuffer<float> buffer (scenario.numChannels, scenario.blockSize);
    juce::MidiBuffer midi;
    std::vector<float> output;
    output.reserve (frames * (size_t)scenario.numChannels);

    for (size_t start = 0; start < frames; start += (size_t)scenario.blockSize)
    {
        const int length = (int)std::min ((size_t)scenario.blockSize, frames - start);

        if (scenario.automation)
            scenario.automation (processor, (int)start);

        buffer.setSize (scenario.numChannels, length, false, false, true);
        buffer.copyFrom (0, 0, left.data() + start, length);

        if (scenario.numChannels > 1)
            buffer.copyFrom (1, 0, right.data() + start, length);

        processor.processBlock (buffer, midi);

        for (int i = 0; i < length; ++i)
            for (int c = 0; c < scenario.numChannels; ++c)
                output.push_back (buffer.getSample (c, i));
    }

    return output;
}

uint64_t digestOf (const std::vector<float>& samples)
{
    auto digest = output_digest::start;
    output_digest::add (digest, samples.data(), samples.size());
    return digest;
}

std::string hex (uint64_t value)
{
    char text[17];
    std::snprintf (text, sizeof (text), "%016llx", (unsigned long long)value);
    return text;
}

std::map<std::string, std::string> readDigests (const std::string& path)
{
    std::map<std::string, std::string> digests;
    std::ifstream file (path);
    std::string name, digest;

    while (file >> name >> digest)
        digests[name] = digest;

    return digests;
}

/** RMS of the difference over RMS of the reference. */
double relativeRmsDifference (const std::vector<float>& output, const std::vector<float>& reference)
{
    if (output.size() != reference.size())
        return INFINITY;

    double difference = 0.0, energy = 0.0;

    for (size_t i = 0; i < output.size(); ++i)
    {
        const double d = (double)output[i] - reference[i];
        difference += d * d;
        energy += (double)reference[i] * reference[i];
    }

    return energy > 0.0 ? std::sqrt (difference / energy) : std::sqrt (difference);
}

/** Where a scenario's raw render lives in a dump folder. */
std::string rawFileName (const std::string& folder, const Scenario& scenario)
{
    auto name = scenario.name;
    std::replace (name.begin(), name.end(), '/', '-');
    return folder + "/" + name + ".f32";
}

std::vector<float> readRaw (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    std::vector<float> samples;
    float sample;

    while (file.read (reinterpret_cast<char*> (&sample), sizeof (sample)))
        samples.push_back (sample);

    return samples;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::string checkFile, dumpDir, againstDir;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];

        if (option == "--check")
            checkFile = argv[i + 1];
        else if (option == "--dump")
            dumpDir = argv[i + 1];
        else if (option == "--against")
            againstDir = argv[i + 1];
    }

    const auto expected = checkFile.empty() ? std::map<std::string, std::string>{} : readDigests (checkFile);
    const auto scenarios = makeScenarios();
    int mismatches = 0;

    for (const auto& scenario : scenarios)
    {
        const auto output = render (scenario);
        const auto digest = hex (digestOf (output));
        std::printf ("%-28s %s", scenario.name.c_str(), digest.c_str());

        if (!dumpDir.empty())
            std::ofstream (rawFileName (dumpDir, scenario), std::ios::binary)
                .write (reinterpret_cast<const char*> (output.data()),
                        (std::streamsize) (output.size() * sizeof (float)));

        if (!againstDir.empty())
            std::printf ("  relative RMS difference %.3g",
                         relativeRmsDifference (output, readRaw (rawFileName (againstDir, scenario))));

        if (!checkFile.empty())
        {
            const auto found = expected.find (scenario.name);

            if (found == expected.end() || found->second != digest)
            {
                ++mismatches;
                std::printf ("  DIFFERS (expected %s)",
                             found == expected.end() ? "no entry" : found->second.c_str());
            }
        }

        std::printf ("\n");
        std::fflush (stdout);
    }

    if (!checkFile.empty())
        std::printf ("%d of %zu renders differ from %s\n", mismatches, scenarios.size(), checkFile.c_str());

    return mismatches == 0 ? 0 : 1;
}
