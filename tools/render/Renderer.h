// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "AudioFiles.h"
#include "RenderOptions.h"
#include "processor/TalvenoriscoAudioProcessor.h"

/* The renderer's steps, each usable on its own. A step that meets a bad input
   (a file it cannot read, an unknown preset or parameter, a value out of range)
   stops the render through failWith, a RenderError with a message that names
   the problem. All of them run on the program's main thread and allocate.
*/

/** Called after each block with the fraction of the render done (0 to 1). */
using ProgressCallback = std::function<void (double)>;

/** The factory presets, one per line ("1  01. Init Default"), then the user's ("user  My Hall"). */
juce::String listPresets (juce::AudioProcessor& processor);

/** The parameters in host order, one per line: ID, name, unit, range and
    default, written as the editor shows them.
*/
juce::String listParameters (juce::AudioProcessor& processor);

/** Applies the preset, then the state file, then each --set value, in that order.
    A --set names its parameter in any case and gives the value as the editor
    shows it ("55 %", "12 kHz") or as a plain number in the parameter's own
    units ("0.55" for 55 %).
    The state file goes through the plugin's own restore and is refused with its
    reason when the plugin would refuse it.
*/
void applySettings (TalvenoriscoAudioProcessor& processor, const RenderOptions& options);

/** The input the options ask for: the file, the impulse or the demo pattern. */
InputSignal makeInputSignal (const RenderOptions& options);

/** Where a render counts the sound as died away: -90 dBFS. */
constexpr float silenceFloor = 3.1622777e-5f;

/** How long the sound must stay below the floor before --tail auto ends the
    render, how long an automatic tail may grow, and how long the fade-out of
    a render that ends while still sounding lasts.
*/
constexpr double quietSecondsToEnd = 0.25;
constexpr double maxTailSeconds = 30.0;
constexpr double fadeOutSeconds = 0.02;

/** Runs the input, followed by silence, through the processor in blocks of
    blockSize, in place, with the bus layout matching the channel count. A
    tail of so many seconds renders that much after the input; no tail (auto)
    renders until the output has stayed below silenceFloor for
    quietSecondsToEnd after the input ended, at most maxTailSeconds.
*/
juce::AudioBuffer<float> renderSignal (TalvenoriscoAudioProcessor& processor, const InputSignal& input,
                                       std::optional<double> tailSeconds, int blockSize,
                                       const ProgressCallback& progress);

/** Whether any sample of the last fadeOutSeconds is above silenceFloor. */
bool endsAboveSilence (const juce::AudioBuffer<float>& audio, double sampleRate);

/** Fades the last fadeOutSeconds out along a half cosine, to exactly zero at the last sample. */
void fadeOutEnd (juce::AudioBuffer<float>& audio, double sampleRate);

/** Writes the processor's state blob to file, as the standalone app's "Save current state" does. */
void writeStateFile (juce::AudioProcessor& processor, const juce::File& file);

/** What a finished render has to tell its user. */
struct RenderReport
{
    juce::StringArray notices;       // warnings about the sound, for stderr
    std::vector<juce::File> written; // the files written, in order
};

/** The whole render that the options describe, all or nothing: OUTPUT and the
    --save-state file are both written, or neither is.
*/
RenderReport runRender (const RenderOptions& options, const ProgressCallback& progress);
