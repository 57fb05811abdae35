#include "AudioFileChecks.h"

#include "RenderOptions.h"
#include "processor/SupportedSampleRates.h"

namespace
{
/** A chunk's four-character name as the readers compare it. */
constexpr juce::uint32 chunkId (const char (&name)[5])
{
    return (juce::uint32) (juce::uint8)name[0] | ((juce::uint32) (juce::uint8)name[1] << 8) |
           ((juce::uint32) (juce::uint8)name[2] << 16) | ((juce::uint32) (juce::uint8)name[3] << 24);
}

/** A chunk's name for a message, with '?' for bytes that print as nothing. */
juce::String chunkName (juce::uint32 id)
{
    juce::String name;

    for (int i = 0; i < 4; ++i)
    {
        const auto c = (char)(id >> (8 * i));
        name += c >= ' ' && c <= '~' ? c : '?';
    }

    return name;
}

/** The sample formats the readers decode: 8, 16, 24 or 32-bit integers and
    32-bit floats. They leave the samples of any other format unwritten.
*/
bool isDecodableFormat (const juce::AudioFormatReader& reader)
{
    const auto bits = reader.bitsPerSample;

    if (reader.usesFloatingPointData)
        return bits == 32;

    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}
} // namespace

void checkChunksFitInFile (juce::InputStream& in, const juce::String& name)
{
    const auto container = (juce::uint32)in.readInt();
    const bool aiff = container == chunkId ("FORM");
    const bool rf64 = container == chunkId ("RF64");

    if (!aiff && !rf64 && container != chunkId ("RIFF"))
        return;

    auto readLength = [&]
    { return (juce::int64) (juce::uint32) (aiff ? in.readIntBigEndian() : in.readInt()); };

    const auto fileBytes = in.getTotalLength();
    // RF64 leaves this length to its "ds64" chunk; the walk then ends at the file's end.
    const auto end = juce::jmin (fileBytes, 8 + readLength());
    in.skipNextBytes (4); // "WAVE", "AIFF" or "AIFC"
    juce::int64 rf64DataBytes = 0;

    while (in.getPosition() + 8 <= end)
    {
        const auto id = (juce::uint32)in.readInt();
        auto length = readLength();
        const auto start = in.getPosition();

        if (rf64 && id == chunkId ("ds64") && length >= 28)
        {
            in.skipNextBytes (8); // the container's length
            rf64DataBytes = in.readInt64();
        }

        // An RF64 file's data chunk is as long as its "ds64" chunk says.
        if (rf64 && id == chunkId ("data") && rf64DataBytes > 0)
            length = rf64DataBytes;

        if (length > fileBytes - start)
            failWith (name + " is damaged: its \"" + chunkName (id) + "\" chunk claims " +
                      juce::String (length) + " bytes, but the file holds " +
                      juce::String (fileBytes - start) + " after it");

        const auto chunkEnd = start + length;
        in.setPosition (chunkEnd + (chunkEnd & 1)); // chunks start at even positions
    }
}

void checkReaderFormat (const juce::AudioFormatReader& reader, juce::int64 fileBytes,
                        const juce::String& name)
{
    const auto numChannels = (int)reader.numChannels;

    if (numChannels != 1 && numChannels != 2)
        failWith (name + " has " + juce::String (numChannels) +
                  " channels: only mono and stereo files can be rendered");

    if (!SupportedSampleRates::contains (reader.sampleRate))
        failWith (name + " declares a sample rate of " + formatNumber (reader.sampleRate) + " Hz: only " +
                  formatNumber (SupportedSampleRates::minimumHz) + " to " +
                  formatNumber (SupportedSampleRates::maximumHz) + " Hz can be rendered");

    if (!isDecodableFormat (reader))
        failWith (name + " holds " + juce::String (reader.bitsPerSample) + "-bit " +
                  (reader.usesFloatingPointData ? "float" : "integer") +
                  " samples, which cannot be read: only 8, 16, 24 or 32-bit integer and 32-bit float can");

    const auto bytesPerFrame = (juce::int64)numChannels * reader.bitsPerSample / 8;

    if (reader.lengthInSamples < 0 || reader.lengthInSamples > fileBytes / bytesPerFrame)
        failWith (name + " is damaged: its header declares " + juce::String (reader.lengthInSamples) +
                  " frames, more than its " + juce::String (fileBytes) + " bytes can hold");
}
