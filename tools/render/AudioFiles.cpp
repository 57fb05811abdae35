// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFiles.h"

#include <cmath>
#include <limits>
#include <vector>

#include <sndfile.hh>

#include "RenderFiles.h"
#include "RenderOptions.h"
#include "processor/SupportedSampleRates.h"

namespace
{
/** A format the renderer writes: its extensions, libsndfile's container, and
    the bit depths it offers (0 where its encoding has none, as Ogg Vorbis).
*/
struct OutputFormat
{
    const char* name;
    const char* extensions;
    int container;
    std::vector<int> bitDepths; // the first is the default
};

const std::vector<OutputFormat>& outputFormats()
{
    static const std::vector<OutputFormat> formats{
        {"WAV", ".wav", SF_FORMAT_WAV, {32, 16, 24}}, {"AIFF", ".aif;.aiff", SF_FORMAT_AIFF, {24, 16}},
        {"FLAC", ".flac", SF_FORMAT_FLAC, {24, 16}},  {"Ogg Vorbis", ".ogg", SF_FORMAT_OGG, {0}},
        {"W64", ".w64", SF_FORMAT_W64, {32, 16, 24}}, {"CAF", ".caf", SF_FORMAT_CAF, {32, 16, 24}},
    };
    return formats;
}

const OutputFormat* findOutputFormat (const juce::File& file)
{
    for (const auto& format : outputFormats())
        if (file.hasFileExtension (format.extensions))
            return &format;

    return nullptr;
}

int encodingFor (int container, int bitsPerSample)
{
    if (container == SF_FORMAT_OGG)
        return SF_FORMAT_VORBIS;

    switch (bitsPerSample)
    {
        case 16:
            return SF_FORMAT_PCM_16;
        case 24:
            return SF_FORMAT_PCM_24;
        default:
            return SF_FORMAT_FLOAT;
    }
}

juce::String describeBitDepths (const OutputFormat& format)
{
    juce::StringArray depths;

    for (const int bits : format.bitDepths)
        depths.add (bits == 32 ? "32 (float)" : juce::String (bits));

    depths.sort (true);
    return depths.joinIntoString (", ");
}

// The loudest input sample rendered: +60 dBFS. Float files may hold any value,
// and the reverb's gain turns samples near the float limit into infinities.
constexpr float maxInputMagnitude = 1000.0f;

// Frames read per call, so a file's audio is held once as it arrives rather
// than allocated up front from what its header claims.
constexpr sf_count_t framesPerRead = 65536;

void checkChannelsAndRate (const SndfileHandle& sound, const juce::String& name)
{
    if (sound.channels() != 1 && sound.channels() != 2)
        failWith (name + " has " + juce::String (sound.channels()) +
                  " channels: only mono and stereo files can be rendered");

    if (!SupportedSampleRates::contains (sound.samplerate()))
        failWith (name + " declares a sample rate of " + juce::String (sound.samplerate()) + " Hz: only " +
                  formatNumber (SupportedSampleRates::minimumHz) + " to " +
                  formatNumber (SupportedSampleRates::maximumHz) + " Hz can be rendered");
}

/** Refuses samples that are not finite, or so loud the render would overflow. */
void checkSampleValues (const std::vector<float>& samples, const juce::String& name)
{
    for (const auto sample : samples)
    {
        if (!std::isfinite (sample))
            failWith (name + " is damaged: it holds samples that are not numbers (NaN or infinity)");

        if (std::abs (sample) > maxInputMagnitude)
            failWith (name + " holds samples of " + juce::String (sample) +
                      ", beyond what can be rendered (at most +60 dBFS, 1000 times full scale)");
    }
}

/** Every frame the file yields, interleaved. */
std::vector<float> readAllFrames (SndfileHandle& sound, const juce::String& name)
{
    const auto numChannels = (size_t)sound.channels();
    std::vector<float> samples;

    for (sf_count_t read = 0;;)
    {
        const auto start = samples.size();
        samples.resize (start + (size_t)framesPerRead * numChannels);
        read = sound.readf (samples.data() + start, framesPerRead);
        samples.resize (start + (size_t)read * numChannels);

        if (read <= 0)
            break;

        if (samples.size() / numChannels >= (size_t)std::numeric_limits<int>::max() / 2)
            failWith ("The input is too long to render in one piece");
    }

    if (sound.error() != SF_ERR_NO_ERROR)
        failWith ("Cannot read the audio of " + name + ": " + sound.strError());

    return samples;
}
} // namespace

InputSignal readAudioFile (const juce::File& file)
{
    const auto name = file.getFullPathName();
    SndfileHandle sound (openRegularFileForReading (file, "INPUT"), true);

    if (sound.rawHandle() == nullptr || sound.error() != SF_ERR_NO_ERROR)
        failWith ("Cannot read " + name + ": " + sound.strError());

    checkChannelsAndRate (sound, name);

    const auto samples = readAllFrames (sound, name);
    checkSampleValues (samples, name);
    const int numChannels = sound.channels();
    const int numFrames = (int)(samples.size() / (size_t)numChannels);

    if (numFrames == 0)
        failWith ("Nothing to render: " + name +
                  " holds no audio (it is empty, or its header points past its audio)");

    // A header that promises more than the file holds is damaged: its end is missing.
    if (numFrames < sound.frames())
        failWith (name + " is damaged: its header declares " + juce::String (sound.frames()) +
                  " frames, but only " + juce::String (numFrames) + " can be read");

    InputSignal input{juce::AudioBuffer<float> (numChannels, numFrames), (double)sound.samplerate()};

    for (int channel = 0; channel < numChannels; ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
            input.audio.setSample (channel, frame, samples[(size_t)(frame * numChannels + channel)]);

    return input;
}

juce::String writableExtensions()
{
    juce::StringArray extensions;

    for (const auto& format : outputFormats())
        extensions.addTokens (format.extensions, ";", {});

    return extensions.joinIntoString (", ");
}

void checkOutputFormat (const juce::File& output, int bitsPerSample)
{
    const auto* format = findOutputFormat (output);

    if (format == nullptr)
        failWith ("OUTPUT must end in " + writableExtensions() + ": " + output.getFullPathName());

    if (bitsPerSample == 0 || std::find (format->bitDepths.begin(), format->bitDepths.end(), bitsPerSample) !=
                                  format->bitDepths.end())
        return;

    if (format->bitDepths.front() == 0)
        failWith (juce::String (format->name) + " files have no bit depth to choose: leave out --bits");

    failWith (juce::String (format->name) + " files hold " + describeBitDepths (*format) +
              "-bit samples, not --bits " + juce::String (bitsPerSample));
}

void writeAudioFile (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                     const juce::File& target, const juce::File& path)
{
    checkOutputFormat (target, bitsPerSample);
    const auto& format = *findOutputFormat (target);
    const auto bits = bitsPerSample != 0 ? bitsPerSample : format.bitDepths.front();
    const int numChannels = audio.getNumChannels();
    const auto name = target.getFullPathName();

    SndfileHandle sound (path.getFullPathName().toRawUTF8(), SFM_WRITE,
                         format.container | encodingFor (format.container, bits), numChannels,
                         (int)sampleRate);

    if (sound.rawHandle() == nullptr || sound.error() != SF_ERR_NO_ERROR)
        failWith ("Writing " + name + " as " + format.name + " at " + formatNumber (sampleRate) +
                  " Hz failed: " + sound.strError());

    // Floats beyond full scale stay as they are in float files; integer files clip them.
    sound.command (SFC_SET_CLIPPING, nullptr, SF_TRUE);

    // No PEAK chunk: it holds the time of writing, and the same render must give the same bytes.
    sound.command (SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);

    std::vector<float> interleaved ((size_t)framesPerRead * (size_t)numChannels);

    for (int start = 0; start < audio.getNumSamples(); start += (int)framesPerRead)
    {
        const int length = juce::jmin ((int)framesPerRead, audio.getNumSamples() - start);

        for (int frame = 0; frame < length; ++frame)
            for (int channel = 0; channel < numChannels; ++channel)
                interleaved[(size_t)(frame * numChannels + channel)] =
                    audio.getSample (channel, start + frame);

        if (sound.writef (interleaved.data(), length) != length)
            failWith ("Writing " + name + " failed (is the disk full?): " + sound.strError());
    }

    // The header is finished when the file closes; only sf_close reports whether that worked.
    if (sf_close (sound.takeOwnership()) != 0)
        failWith ("Writing " + name + " failed (is the disk full?)");
}

void writeAudioFile (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                     const juce::File& file)
{
    writeAudioFile (audio, sampleRate, bitsPerSample, file, file);
}
