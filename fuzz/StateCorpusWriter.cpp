// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of the state fuzzer: the real blobs of the eight
// factory presets and of the defaults, plus malformed ones that probe each
// rule of the restore (magic, length field, XML, root name, values).
// Usage: talvenorisco_state_corpus <directory>

#include <iostream>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/TalvenoriscoAudioProcessor.h"

namespace
{
/** The framework's blob layout around any bytes of text. */
juce::MemoryBlock blobAround (const char* text, size_t numBytes)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int)numBytes);
    out.write (text, numBytes);
    out.writeByte (0);
    out.flush();
    return blob;
}

juce::MemoryBlock blobAround (const juce::String& xmlText)
{
    return blobAround (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
}

juce::MemoryBlock withLengthField (juce::MemoryBlock blob, int length)
{
    auto* bytes = static_cast<juce::uint8*> (blob.getData());

    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) ((juce::uint32)length >> (8 * i));

    return blob;
}

juce::MemoryBlock bytesOf (std::initializer_list<juce::uint8> bytes)
{
    const std::vector<juce::uint8> data (bytes);
    return juce::MemoryBlock (data.data(), data.size());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <directory>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File directory (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    directory.createDirectory();

    auto write = [&] (const juce::String& name, const juce::MemoryBlock& blob)
    { directory.getChildFile (name).replaceWithData (blob.getData(), blob.getSize()); };

    TalvenoriscoAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    write ("defaults", state);

    for (int preset = 0; preset < processor.getNumPrograms(); ++preset)
    {
        processor.setCurrentProgram (preset);
        processor.getStateInformation (state);
        write ("preset-" + juce::String (preset + 1), state);
    }

    const juce::String header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    write ("empty", {});
    write ("magic-only", bytesOf ({0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0}));
    write ("wrong-magic", bytesOf ({0x56, 0x43, 0x32, 0x22, 4, 0, 0, 0, '<', 'a', '/', '>', 0}));
    write ("negative-length", withLengthField (state, -5));
    write ("length-beyond-data", withLengthField (state, 1 << 30));
    write ("truncated-xml", withLengthField (state, (int)state.getSize() / 2));
    write ("not-xml", blobAround ("this is not XML at all"));
    write ("foreign-root", blobAround (header + "<Other><PARAM id=\"MIX\" value=\"0.1\"/></Other>"));
    write ("lower-case-root",
           blobAround (header + "<parameters><PARAM id=\"MIX\" value=\"0.25\"/></parameters>"));
    write ("non-finite-values",
           blobAround (header +
                       "<Parameters><PARAM id=\"SIZE\" value=\"nan\"/><PARAM id=\"MIX\" value=\"inf\"/>" +
                       "<PARAM id=\"DECAY\" value=\"-inf\"/></Parameters>"));
    write (
        "out-of-range-values",
        blobAround (header +
                    "<Parameters><PARAM id=\"SIZE\" value=\"1e39\"/><PARAM id=\"FEEDBACK\" value=\"-7\"/>" +
                    "<PARAM id=\"FREEZE\" value=\"0.5\"/></Parameters>"));
    write ("unknown-and-valueless",
           blobAround (header + "<Parameters><PARAM id=\"NOPE\" value=\"1\"/><PARAM id=\"MIX\"/><PARAM/>" +
                       "<Other id=\"SIZE\" value=\"3\"/></Parameters>"));

    // Two inputs the framework's XML parser mishandles: a truncated multi-byte
    // sequence at the end of the text, and a processing instruction followed
    // by text inside an element.
    const std::string truncatedUtf8 ("<Parameters><PARAM id=\"MIX\" value=\"0.3\xe1");
    write ("truncated-utf8", blobAround (truncatedUtf8.data(), truncatedUtf8.size()));
    write ("processing-instruction-in-element", blobAround ("<Parameters><?x?>b</Parameters>"));

    std::cout << "wrote " << directory.getNumberOfChildFiles (juce::File::findFiles) << " seeds to "
              << directory.getFullPathName() << "\n";
    return 0;
}
