#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/* What the renderer checks in an input file before it trusts the file's
   header. A header is whatever its sender wrote: the framework's readers size
   buffers and loops from its claims, and the engine sizes its memories from its
   sample rate. Each check refuses through failWith with a message naming the
   file and the fault.
*/

/** Refuses a WAV (RIFF or RF64) or AIFF (FORM) file one of whose chunks claims
    more bytes than the file holds. A chunk claiming gigabytes would make a
    reader allocate that much or loop without end, and a data chunk reaching
    past the end would be read as hours of silence. Files of other kinds pass.
*/
void checkChunksFitInFile (juce::InputStream& in, const juce::String& name);

/** Refuses what a reader reports but the render must not use: other than 1 or
    2 channels, a sample rate outside the supported range, a sample format the
    readers cannot decode (they would leave its samples unwritten) and a frame
    count that does not fit in the file's bytes.
*/
void checkReaderFormat (const juce::AudioFormatReader& reader, juce::int64 fileBytes,
                        const juce::String& name);
