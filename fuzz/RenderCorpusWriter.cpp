// Writes the seed corpus of the render fuzzer: short valid files of every
// sample format the renderer reads (WAV 8, 16, 24 and 32-bit integer and
// 32-bit float; AIFF 8, 16, 24 and 32-bit integer, little-endian "sowt" and
// float "fl32"), mono and stereo, at the ends of the supported rates, plus
// the damaged files the renderer tests refuse.
// Usage: talvenorisco_render_corpus <directory>

#include <iostream>

#include <juce_gui_basics/juce_gui_basics.h>

#include "CraftedAudioFiles.h"

namespace
{
using crafted_audio::AiffFields;
using crafted_audio::aiffOfFrames;
using crafted_audio::WavFields;
using crafted_audio::wavOfFrames;

constexpr int seedFrames = 64;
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

    write ("wav-lowest-rate", wavOfFrames (WavFields{1, 1, 8000, 16}, seedFrames));
    write ("aiff-highest-rate", aiffOfFrames (AiffFields{2, 0, 16, 384000.0}, seedFrames));

    for (const auto& damaged : crafted_audio::damagedInputs())
        write (juce::String ("damaged-") + damaged.name, damaged.bytes);

    std::cout << "wrote " << directory.getNumberOfChildFiles (juce::File::findFiles) << " seeds to "
              << directory.getFullPathName() << "\n";
    return 0;
}
