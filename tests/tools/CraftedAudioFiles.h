// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// WAV and AIFF files byte by byte, with every header field under the caller's
// control, so a test or a fuzzing seed can hold exactly the damage a real file
// might carry. The audio bytes are all fillByte: zeros by default, silence in
// every integer and float format except 8-bit WAV, where zero is the most
// negative value; any other byte makes a sound that a reader cannot lose
// without notice.

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

namespace crafted_audio
{
struct WavFields
{
    int formatTag = 1; // 1 integer PCM, 3 float
    int numChannels = 2;
    juce::uint32 sampleRate = 48000;
    int bitsPerSample = 16;
    juce::uint32 declaredDataBytes = 0;
    juce::uint8 fillByte = 0;
};

/** RIFF header, a 16-byte "fmt " chunk and a "data" chunk that declares
    declaredDataBytes and holds numDataBytes.
*/
inline juce::MemoryBlock wavWithDataBytes (const WavFields& fields, size_t numDataBytes)
{
    const auto blockAlign = fields.numChannels * fields.bitsPerSample / 8;

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int)(4 + 24 + 8 + fields.declaredDataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short)fields.formatTag);
    out.writeShort ((short)fields.numChannels);
    out.writeInt ((int)fields.sampleRate);
    out.writeInt ((int)(fields.sampleRate * (juce::uint32)blockAlign));
    out.writeShort ((short)blockAlign);
    out.writeShort ((short)fields.bitsPerSample);
    out.write ("data", 4);
    out.writeInt ((int)fields.declaredDataBytes);
    out.writeRepeatedByte (fields.fillByte, numDataBytes);
    return out.getMemoryBlock();
}

/** A whole WAV file of silence: the data chunk declares what it holds. */
inline juce::MemoryBlock wavOfFrames (WavFields fields, int numFrames)
{
    const auto numBytes = (size_t)numFrames * (size_t)(fields.numChannels * fields.bitsPerSample / 8);
    fields.declaredDataBytes = (juce::uint32)numBytes;
    return wavWithDataBytes (fields, numBytes);
}

/** A WAV file with one more chunk after the others, which claims claimedBytes
    and holds content; the RIFF length covers the bytes the file holds.
*/
inline juce::MemoryBlock withChunkAppended (const juce::MemoryBlock& wav, const char* id,
                                            juce::uint32 claimedBytes, const std::string& content)
{
    juce::MemoryOutputStream out;
    out << wav;
    out.write (id, 4);
    out.writeInt ((int)claimedBytes);
    out.write (content.data(), content.size());

    auto file = out.getMemoryBlock();
    static_cast<juce::uint32*> (file.getData())[1] =
        juce::ByteOrder::swapIfBigEndian ((juce::uint32)file.getSize() - 8);
    return file;
}

struct AiffFields
{
    int numChannels = 2;
    juce::uint32 numFrames = 0; // the COMM chunk's frame count
    int bitsPerSample = 16;
    double sampleRate = 48000.0;
    juce::uint32 declaredSoundBytes = 0;   // audio bytes the SSND chunk declares
    const char* compressionType = nullptr; // an AIFC file's "sowt" or "fl32"; nullptr for plain AIFF
    juce::int32 soundOffset = 0;           // where the audio starts in the SSND chunk, after 8 bytes
    juce::uint8 fillByte = 0;
};

/** The sample rate as the 80-bit extended float of an AIFF COMM chunk. */
inline void writeExtended (juce::MemoryOutputStream& out, double value)
{
    int exponent = 0;
    const double mantissa =
        std::frexp (value, &exponent); // value = mantissa * 2^exponent, 0.5 <= mantissa < 1

    out.writeShortBigEndian ((short)(value > 0.0 ? 16382 + exponent : 0));
    out.writeInt64BigEndian ((juce::int64) (juce::uint64)std::ldexp (mantissa, 64));
}

/** FORM header, an 18-byte COMM chunk and an SSND chunk that declares
    declaredSoundBytes of audio and holds numSoundBytes.
*/
inline juce::MemoryBlock aiffWithSoundBytes (const AiffFields& fields, size_t numSoundBytes)
{
    const bool compressed = fields.compressionType != nullptr;
    const juce::uint32 commBytes = compressed ? 22 : 18;

    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian ((int)(4 + 8 + commBytes + 16 + fields.declaredSoundBytes));
    out.write (compressed ? "AIFC" : "AIFF", 4);
    out.write ("COMM", 4);
    out.writeIntBigEndian ((int)commBytes);
    out.writeShortBigEndian ((short)fields.numChannels);
    out.writeIntBigEndian ((int)fields.numFrames);
    out.writeShortBigEndian ((short)fields.bitsPerSample);
    writeExtended (out, fields.sampleRate);

    if (compressed)
        out.write (fields.compressionType, 4);
    out.write ("SSND", 4);
    out.writeIntBigEndian ((int)(8 + fields.declaredSoundBytes));
    out.writeIntBigEndian (fields.soundOffset);
    out.writeIntBigEndian (0); // block size
    out.writeRepeatedByte (fields.fillByte, numSoundBytes);
    return out.getMemoryBlock();
}

/** A whole AIFF file of silence whose chunks agree with each other. */
inline juce::MemoryBlock aiffOfFrames (AiffFields fields, int numFrames)
{
    const auto numBytes = (size_t)numFrames * (size_t)(fields.numChannels * fields.bitsPerSample / 8);
    fields.numFrames = (juce::uint32)numFrames;
    fields.declaredSoundBytes = (juce::uint32)numBytes;
    return aiffWithSoundBytes (fields, numBytes);
}
/** The file with its container's length field (bytes 4 to 7, little-endian) set. */
inline juce::MemoryBlock withContainerLength (juce::MemoryBlock file, juce::uint32 length)
{
    static_cast<juce::uint32*> (file.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
    return file;
}

/** The file with its first four bytes, the container's name, replaced. */
inline juce::MemoryBlock withContainerName (juce::MemoryBlock file, const char* name)
{
    file.copyFrom (name, 0, 4);
    return file;
}

/** A chunk's header and content, padded to an even length. */
inline std::string chunk (const char* id, juce::uint32 claimedBytes, const std::string& content)
{
    std::string bytes (id, 4);

    for (int shift = 0; shift < 32; shift += 8)
        bytes += (char)((claimedBytes >> shift) & 0xff); // little-endian

    bytes += content;

    if (content.size() % 2 != 0)
        bytes += '\0';

    return bytes;
}

/** Elements opened count times, then closed: XML of that depth. */
inline std::string nestedXml (int count)
{
    std::string text;

    for (int i = 0; i < count; ++i)
        text += "<a>";

    for (int i = 0; i < count; ++i)
        text += "</a>";

    return text;
}

//==============================================================================
/** A file as a damaged download or a hostile sender might make it: either
    refused, with the parts of the message, or read, giving framesRead frames
    of the sound its bytes hold (never silence in place of it).
*/
struct HostileInput
{
    const char* name;
    const char* fileName;
    juce::MemoryBlock bytes;
    int framesRead; // 0: refused
    std::vector<const char*> messageParts;
};

/** Names a case in a test's failure message. */
inline void PrintTo (const HostileInput& input, std::ostream* out)
{
    *out << input.name;
}

inline std::vector<HostileInput> hostileInputs()
{
    constexpr int frames = 4800;
    constexpr juce::uint8 sound = 0x50;
    const auto wav = wavOfFrames (WavFields{1, 2, 48000, 16, 0, sound}, 64);
    const auto withLabels = [&wav] (const std::string& labels)
    { return withChunkAppended (wav, "LIST", (juce::uint32) (4 + labels.size()), "adtl" + labels); };

    return {
        // Rates that made the engine allocate without bound, or throw, when it was prepared for them.
        {"RateFarAboveTheRange",
         "fast.wav",
         wavOfFrames (WavFields{1, 2, 11385728, 16}, frames),
         0,
         {"11385728 Hz", "8000 to 384000 Hz"}},
        {"FloatAtAnAbsurdRate",
         "float.wav",
         wavOfFrames (WavFields{3, 2, 385923968, 32}, frames),
         0,
         {"385923968 Hz", "8000 to 384000 Hz"}},
        {"RateBelowTheRange", "slow.wav", wavOfFrames (WavFields{1, 1, 4000, 16}, frames), 0, {"4000 Hz"}},
        {"AiffRateAboveTheRange",
         "fast.aiff",
         aiffOfFrames (AiffFields{2, 0, 16, 768000.0}, frames),
         0,
         {"768000 Hz"}},
        {"SixtyFiveThousandChannels",
         "many.wav",
         wavOfFrames (WavFields{1, 65535, 48000, 16, 0, sound}, 1),
         0,
         {"many.wav", "channels"}},
        // Data that ends before its header says: what is there is read.
        {"DataChunkBeyondTheFile",
         "long.wav",
         wavWithDataBytes (WavFields{1, 2, 48000, 16, 4278209280u, sound}, 19200),
         frames,
         {}},
        {"TruncatedDataChunk",
         "cut.wav",
         wavWithDataBytes (WavFields{1, 2, 48000, 16, 2 * 19200, sound}, 19200),
         frames,
         {}},
        {"AiffNegativeFrameCount",
         "negative.aiff",
         aiffWithSoundBytes (AiffFields{2, 0xfffffff0u, 16, 48000.0, 19200, nullptr, 0, sound}, 19200),
         frames,
         {}},
        {"RiffLengthEndingBeforeTheData", "short.wav", withContainerLength (wav, 20), 64, {}},
        {"Rf64WithASmallLength",
         "small.rf64",
         withContainerLength (withContainerName (wav, "RF64"), 16),
         64,
         {}},
        // An AIFF whose audio starts past its end, or before its chunk: no audio at all.
        {"AiffSoundOffsetPastTheEnd",
         "past.aiff",
         aiffOfFrames (AiffFields{2, 0, 16, 48000.0, 0, nullptr, 100000, sound}, 64),
         0,
         {"past.aiff", "no audio"}},
        {"AiffNegativeSoundOffset",
         "before.aiff",
         aiffOfFrames (AiffFields{2, 0, 16, 48000.0, 0, nullptr, -40, sound}, 64),
         0,
         {"before.aiff", "no audio"}},
        // Chunks a reader sizes a buffer or a loop from: 4 GB allocations, loops without end.
        {"InstrumentChunkClaiming4GB",
         "instrument.wav",
         withChunkAppended (wav, "INST", 0xfffffff0u, std::string (8, '\0')),
         64,
         {}},
        {"InstrumentChunkInTheContainersLast8Bytes",
         "last.wav",
         withContainerLength (withChunkAppended (wav, "inst", 0xfffffff0u, {}),
                              (juce::uint32)wav.getSize() - 4),
         64,
         {}},
        {"ListChunkBeyondTheFile", "list.wav", withChunkAppended (wav, "LIST", 0x7fffff00u, "adtl"), 64, {}},
        {"LabelClaiming4GB",
         "label.wav",
         withLabels (chunk ("labl", 0xffffffffu, std::string (8, '\0'))),
         64,
         {}},
        {"LabelsShorterThanTheirHeader",
         "labels.wav",
         withLabels (chunk ("labl", 2, "ab") + chunk ("labl", 0, {})),
         64,
         {}},
        // XML metadata: 40,000 levels deep, or a processing instruction in the content.
        {"DeepAxml", "axml.wav", withChunkAppended (wav, "axml", 280000, nestedXml (40000)), 64, {}},
        {"DeepIxml", "ixml.wav", withChunkAppended (wav, "iXML", 280000, nestedXml (40000)), 64, {}},
        {"AxmlProcessingInstruction", "pi.wav", withChunkAppended (wav, "axml", 13, "<a><?x?>b</a>"), 64, {}},
        // Float samples the reverb would turn into infinities.
        {"FloatNearTheLimit",
         "huge.wav",
         wavOfFrames (WavFields{3, 2, 48000, 32, 0, 0x7f}, 64),
         0,
         {"huge.wav", "+60 dBFS"}},
        {"FloatNaN", "nan.wav", wavOfFrames (WavFields{3, 2, 48000, 32, 0, 0xff}, 64), 0, {"nan.wav", "NaN"}},
        // Encodings the renderer once refused as "not a WAV or AIFF file".
        {"DoubleWav", "double.wav", wavOfFrames (WavFields{3, 2, 48000, 64, 0, 0x3f}, 64), 64, {}},
        {"MuLawWav", "mulaw.wav", wavOfFrames (WavFields{7, 2, 48000, 8, 0, sound}, 64), 64, {}},
        {"ALawWav", "alaw.wav", wavOfFrames (WavFields{6, 2, 48000, 8, 0, sound}, 64), 64, {}},
        {"AifcMuLaw",
         "ulaw.aifc",
         aiffWithSoundBytes (AiffFields{2, 64, 16, 48000.0, 128, "ulaw", 0, sound}, 128),
         64,
         {}},
    };
}
} // namespace crafted_audio
