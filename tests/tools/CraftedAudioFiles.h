#pragma once

// WAV and AIFF files byte by byte, with every header field under the caller's
// control, so a test or a fuzzing seed can hold exactly the damage a real file
// might carry. The audio bytes are zeros: silence in every integer and float
// format except 8-bit WAV, where zero is the most negative value.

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
    out.writeRepeatedByte (0, numDataBytes);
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
    out.writeIntBigEndian (0); // offset
    out.writeIntBigEndian (0); // block size
    out.writeRepeatedByte (0, numSoundBytes);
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
//==============================================================================
/** A file as a damaged download or a hostile sender might make it, with the
    parts of the message the renderer refuses it with.
*/
struct DamagedInput
{
    const char* name;
    const char* fileName;
    juce::MemoryBlock bytes;
    std::vector<const char*> messageParts;
};

/** Names a case in a test's failure message. */
inline void PrintTo (const DamagedInput& input, std::ostream* out)
{
    *out << input.name;
}

inline std::vector<DamagedInput> damagedInputs()
{
    constexpr int frames = 4800;

    return {
        // Rates that made the engine allocate without bound, or throw, when it was prepared for them.
        {"RateFarAboveTheRange",
         "fast.wav",
         wavOfFrames (WavFields{1, 2, 11385728, 16}, frames),
         {"11385728 Hz", "8000 to 384000 Hz"}},
        {"FloatAtAnAbsurdRate",
         "float.wav",
         wavOfFrames (WavFields{3, 2, 385923968, 32}, frames),
         {"385923968 Hz", "8000 to 384000 Hz"}},
        {"RateBelowTheRange", "slow.wav", wavOfFrames (WavFields{1, 1, 4000, 16}, frames), {"4000 Hz"}},
        {"AiffRateAboveTheRange",
         "fast.aiff",
         aiffOfFrames (AiffFields{2, 0, 16, 768000.0}, frames),
         {"768000 Hz"}},
        // 19 KB of audio whose data chunk claims 4 GB: hours of silence to render.
        {"DataChunkBeyondTheFile",
         "long.wav",
         wavWithDataBytes (WavFields{1, 2, 48000, 16, 4278209280u}, 19200),
         {"damaged", "4278209280"}},
        {"TruncatedDataChunk",
         "cut.wav",
         wavWithDataBytes (WavFields{1, 2, 48000, 16, 2 * 19200}, 19200),
         {"damaged"}},
        // A frame count that reads as negative: no buffer can be allocated for it.
        {"AiffNegativeFrameCount",
         "negative.aiff",
         aiffWithSoundBytes (AiffFields{2, 0xfffffff0u, 16, 48000.0, 19200}, 19200),
         {"damaged"}},
        {"AiffFramesBeyondTheFile",
         "frames.aiff",
         aiffWithSoundBytes (AiffFields{2, 100000000u, 16, 48000.0, 400000000u}, 19200),
         {"damaged"}},
        // Chunks the reader sizes a buffer or a loop from: a 4 GB allocation, a loop without end.
        {"InstrumentChunkClaiming4GB",
         "instrument.wav",
         withChunkAppended (wavOfFrames (WavFields{}, 64), "INST", 0xfffffff0u, std::string (8, '\0')),
         {"damaged", "\"INST\" chunk claims 4294967280 bytes"}},
        {"ListChunkBeyondTheFile",
         "list.wav",
         withChunkAppended (wavOfFrames (WavFields{}, 64), "LIST", 0x7fffff00u, "adtl"),
         {"damaged", "\"LIST\" chunk"}},
        // Formats the readers would leave unwritten.
        {"TwelveBitSamples",
         "twelve.wav",
         wavOfFrames (WavFields{1, 2, 48000, 12}, frames),
         {"12-bit integer"}},
        {"SixteenBitFloat", "half.wav", wavOfFrames (WavFields{3, 2, 48000, 16}, frames), {"16-bit float"}},
        {"AiffTwentyBitSamples",
         "twenty.aiff",
         aiffOfFrames (AiffFields{2, 0, 20, 48000.0}, frames),
         {"20-bit integer"}},
    };
}
} // namespace crafted_audio
