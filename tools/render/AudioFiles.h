// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/* The renderer's one door to audio files: reading and writing go through
   libsndfile, which knows the formats, decodes every encoding it supports and
   checks their headers. Nothing else in the renderer knows a format. Every
   refusal stops the render through failWith with a message naming the file.
*/

/** Audio with the rate it was recorded or generated at. */
struct InputSignal
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 48000.0;
};

/** Reads a mono or stereo audio file of any format and encoding libsndfile
    decodes (WAV, RF64, W64, AIFF/AIFC, FLAC, Ogg Vorbis, CAF, ...). Refuses a
    file that is not a regular file, that libsndfile refuses (with its reason),
    with other channel counts or a rate outside the supported range, that
    holds no audio or fewer frames than its header declares, or samples that
    are not finite or louder than +60 dBFS.
*/
InputSignal readAudioFile (const juce::File& file);

/** The file extensions OUTPUT may end in, for messages: ".wav, .aif, ...". */
juce::String writableExtensions();

/** Refuses an OUTPUT whose extension names no format the renderer writes, or a
    bit depth (16, 24 or 32 for float; 0 for the format's default) the format
    does not offer.
*/
void checkOutputFormat (const juce::File& output, int bitsPerSample);

/** Writes audio to path in the format its target's extension names (target
    and path differ when the audio goes to a temporary file first).
*/
void writeAudioFile (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                     const juce::File& target, const juce::File& path);

/** Writes audio straight to file, in the format its extension names. */
void writeAudioFile (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                     const juce::File& file);
