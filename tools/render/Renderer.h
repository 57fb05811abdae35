#pragma once

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "RenderOptions.h"
#include "processor/TalvenoriscoAudioProcessor.h"

/* The renderer's steps, each usable on its own. A step that meets a bad input
   (a file it cannot read, an unknown preset or parameter, a value out of range)
   stops the render through failWith, a RenderError with a message that names
   the problem. All of them run on the program's main thread and allocate.
*/

/** Audio with the rate it was recorded or generated at. */
struct InputSignal
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 48000.0;
};

/** Called after each block with the fraction of the render done (0 to 1). */
using ProgressCallback = std::function<void (double)>;

/** The factory presets, one per line ("1  01. Init Default"), then the user's ("user  My Hall"). */
juce::String listPresets (juce::AudioProcessor& processor);

/** The parameters in host order, one per line: ID, name, range and default. */
juce::String listParameters (juce::AudioProcessor& processor);

/** Applies the preset, then the state file, then each --set value, in that order.
    The state file goes through the plugin's own restore and is refused with its
    reason when the plugin would refuse it.
*/
void applySettings (TalvenoriscoAudioProcessor& processor, const RenderOptions& options);

/** Reads a mono or stereo WAV or AIFF file. Refuses, before reading the audio,
    other channel counts, rates outside the supported range, sample formats the
    readers cannot decode and a header that declares more frames than the file
    holds bytes for.
*/
InputSignal readAudioFile (const juce::File& file);

/** The input the options ask for: the file, the impulse or the demo pattern. */
InputSignal makeInputSignal (const RenderOptions& options);

/** Runs the input, followed by tailSeconds of silence, through the processor in
    blocks of blockSize, in place, with the bus layout matching the channel count.
*/
juce::AudioBuffer<float> renderSignal (TalvenoriscoAudioProcessor& processor, const InputSignal& input,
                                       double tailSeconds, int blockSize, const ProgressCallback& progress);

/** Writes audio as WAV or AIFF (by the file's extension) to a hidden temporary
    file beside the target, then renames it, so a failed run leaves no partial file.
    32 bits means 32-bit float.
*/
void writeAudioFile (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                     const juce::File& output);

/** Writes the processor's state blob, as the standalone app's "Save current state" does. */
void writeStateFile (juce::AudioProcessor& processor, const juce::File& file);

/** The whole render that the options describe. */
void runRender (const RenderOptions& options, const ProgressCallback& progress);
