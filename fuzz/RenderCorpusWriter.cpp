// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of the render fuzzer: short valid files of many
// formats the renderer reads (WAV 8, 16, 24 and 32-bit integer and 32-bit
// float; AIFF 8, 16, 24 and 32-bit integer, little-endian "sowt" and float
// "fl32", crafted byte by byte; and through libsndfile WAV double, mu-law,
// A-law and IMA ADPCM, RF64, W64, AIFC mu-law, FLAC, Ogg Vorbis and CAF),
// mono and stereo, at the ends of the supported rates, plus the hostile files
// of the renderer tests.
// Usage: talvenorisco_render_corpus <directory>

#include <cmath>
#include <iostream>
#include <vector>

#include <sndfile.hh>

#include <juce_gui_basics/juce_gui_basics.h>

#include "CraftedAudioFiles.h"

namespace
{
using crafted_audio::AiffFields;
using crafted_audio::aiffOfFrames;
using crafted_audio::WavFields;
using crafted_audio::wavOfFrames;

constexpr int seedFrames = 64;

struct EncodedSeed
{
    const char* name;
    int format;
};

/** A short stereo sine in each format and encoding that libsndfile writes. */
const EncodedSeed encodedSeeds[]{
    {"wav-double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
    {"wav-ulaw", SF_FORMAT_WAV | SF_FORMAT_ULAW},
    {"wav-alaw", SF_FORMAT_WAV | SF_FORMAT_ALAW},
    {"wav-ima-adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM},
    {"wavex-float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},
    {"rf64-int16", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
    {"w64-float", SF_FORMAT_W64 | SF_FORMAT_FLOAT},
    {"aifc-ulaw", SF_FORMAT_AIFF | SF_FORMAT_ULAW},
    {"flac-int16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"flac-int24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    {"ogg-vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"caf-float", SF_FORMAT_CAF | SF_FORMAT_FLOAT},
    {"caf-int24", SF_FORMAT_CAF | SF_FORMAT_PCM_24},
};

void writeEncodedSeed (const juce::File& file, int format)
{
    constexpr int numFrames = 1024; // enough for a compressed stream's first blocks
    std::vector<float> samples (2 * numFrames);

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * (float)std::sin (0.05 * (double)(i / 2));

    SndfileHandle sound (file.getFullPathName().toRawUTF8(), SFM_WRITE, format, 2, 48000);
    sound.writef (samples.data(), numFrames);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <directory>\n";
        return 2;
    }

    const juce::File directory (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    directory.createDirectory();

    auto write = [&] (const juce::String& name, const juce::MemoryBlock& bytes)
    { directory.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()); };

    for (const int numChannels : {1, 2})
    {
        const auto suffix = numChannels == 1 ? "-mono" : "-stereo";

        for (const int bits : {8, 16, 24, 32})
        {
            write ("wav-int" + juce::String (bits) + suffix,
                   wavOfFrames (WavFields{1, numChannels, 48000, bits}, seedFrames));
            write ("aiff-int" + juce::String (bits) + suffix,
                   aiffOfFrames (AiffFields{numChannels, 0, bits, 48000.0}, seedFrames));
        }

        write (juce::String ("wav-float32") + suffix,
               wavOfFrames (WavFields{3, numChannels, 48000, 32}, seedFrames));
        write (juce::String ("aifc-sowt16") + suffix,
               aiffOfFrames (AiffFields{numChannels, 0, 16, 48000.0, 0, "sowt"}, seedFrames));
        write (juce::String ("aifc-fl32") + suffix,
               aiffOfFrames (AiffFields{numChannels, 0, 32, 48000.0, 0, "fl32"}, seedFrames));
    }

    for (const auto& seed : encodedSeeds)
        writeEncodedSeed (directory.getChildFile (seed.name), seed.format);

    write ("wav-lowest-rate", wavOfFrames (WavFields{1, 1, 8000, 16}, seedFrames));
    write ("aiff-highest-rate", aiffOfFrames (AiffFields{2, 0, 16, 384000.0}, seedFrames));

    for (const auto& hostile : crafted_audio::hostileInputs())
        write (juce::String ("hostile-") + hostile.name, hostile.bytes);

    std::cout << "wrote " << directory.getNumberOfChildFiles (juce::File::findFiles) << " seeds to "
              << directory.getFullPathName() << "\n";
    return 0;
}
