// SPDX-License-Identifier: GPL-3.0-or-later
#include "Renderer.h"

#include <cmath>
#include <limits>
#include <memory>

#include "GeneratedSignals.h"
#include "RenderFiles.h"
#include "presets/PresetLibrary.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"
#include "processor/StatePersistence.h"

namespace
{
// Carries out one render from start to end and prints the preset and parameter lists. runRender
// leads: it checks the paths, sets up a processor from the preset, state file and single settings,
// gets the input signal, sends it through the processor in blocks and writes the results. Output
// goes to temporary files that are moved into place as the last step, so an error thrown on the
// way leaves the targets untouched. Levels and times such as silenceFloor and fadeOutSeconds are
// shared between the steps, so the tail's end, the notices and the fade agree on what counts as
// silence.
juce::String parameterId (const juce::AudioProcessorParameter* parameter)
{
    if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
        return withId->paramID;

    // A parameter without an ID gives empty text, which no --set can match because parseSetting
    // refuses an empty ID.
    return {};
}

juce::String allParameterIds (juce::AudioProcessor& processor)
{
    juce::StringArray ids;

    for (const auto* parameter : processor.getParameters())
        ids.add (parameterId (parameter));

    return ids.joinIntoString (", ");
}

/** A factory preset by number or name, else a user preset of that name. */
void applyPreset (TalvenoriscoAudioProcessor& processor, const juce::String& text)
{
    // Factory presets are tried first, so one of them wins over a user preset of the same name.
    if (const auto index = findFactoryPreset (text))
        return processor.setCurrentProgram (*index);

    // Not a factory preset: one of the user's, restored as the plugin restores it.
    const PresetLibrary library;
    juce::MemoryBlock state;

    // Asked before loading, so an unknown name is answered with the list of choices, while a
    // preset that exists but fails to load reports its own reason below.
    if (!library.contains (text))
        failWith ("Unknown preset '" + text + "': use a number from 1 to " +
                  juce::String (processor.getNumPrograms()) + " or one of these names:\n" +
                  listPresets (processor));

    if (auto loaded = library.load (text, state); loaded.failed())
        failWith (loaded.getErrorMessage());

    if (auto restored = processor.restorePreset (state, text); restored.failed())
        failWith ("The preset '" + text + "' cannot be restored: " + restored.getErrorMessage());
}

void applyStateFile (TalvenoriscoAudioProcessor& processor, const juce::File& file)
{
    // At most one byte more than the limit is read, which is enough to tell that a file is too
    // large without reading all of it.
    const auto data = readRegularFile (file, "--state", StatePersistence::maxFileBytes);

    // An oversized file becomes a failed Result without reaching restore, so both kinds of failure
    // share the message below.
    const auto result =
        data.getSize() > StatePersistence::maxFileBytes
            ? juce::Result::fail ("it is larger than 1 MB")
            : StatePersistence::restore (processor.apvts, data.getData(), (int)data.getSize());

    if (result.failed())
        failWith (file.getFullPathName() +
                  " is not a Talvenorisco state file (one written by \"Save current state\" "
                  "or --save-state): " +
                  result.getErrorMessage());
}

/** The parameter whose ID matches in any case, or nullptr. */
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    // A match that is not a RangedAudioParameter also gives nullptr, and the caller then reports
    // it as an unknown ID.
    for (auto* parameter : processor.getParameters())
        if (parameterId (parameter).equalsIgnoreCase (id))
            return dynamic_cast<juce::RangedAudioParameter*> (parameter);

    return nullptr;
}

/** "MIX takes 0 % to 100 % (a plain number is a fraction: 0 to 1)". */
juce::String describeRange (const juce::RangedAudioParameter& parameter)
{
    const auto& id = parameter.paramID;
    const auto& range = parameter.getNormalisableRange();
    auto text = id + " takes " + ParameterText::toText (id, range.start) + " to " +
                ParameterText::toText (id, range.end);

    // The limits above are shown in percent, but a plain number is read as the stored fraction, so
    // the message has to give both scales.
    if (ParameterText::unitOf (id) == "%")
        text << " (a plain number is a fraction: " << formatNumber (range.start) << " to "
             << formatNumber (range.end) << ")";

    return text;
}

void applyParameterSetting (juce::AudioProcessor& processor, const ParameterSetting& setting)
{
    auto* parameter = findParameter (processor, setting.id);

    if (parameter == nullptr)
        failWith ("Unknown parameter ID '" + setting.id + "'. Valid IDs: " + allParameterIds (processor));

    const auto& id = parameter->paramID;
    // asStored makes a number without a unit count in the parameter's stored units, so MIX=0.55
    // means 55 %, as the usage text says.
    const auto value = ParameterText::fromText (id, setting.valueText, ParameterText::BareNumber::asStored);

    if (ParameterText::isSwitch (id))
    {
        if (!value.has_value())
            failWith (id + " is a switch: use on or off (1 or 0), not '" + setting.valueText + "'");
    }
    else if (!value.has_value())
    {
        failWith ("'" + setting.valueText + "' is not a value " + id +
                  " can read: " + describeRange (*parameter));
    }

    const auto& range = parameter->getNormalisableRange();

    // A value outside the range is refused rather than clamped, so a typing mistake does not
    // quietly render with the nearest limit. Both limits are allowed.
    if (*value < range.start || *value > range.end)
        failWith (id + "=" + setting.valueText + " is out of range: " + describeRange (*parameter));

    // The value is snapped to a legal step in the parameter's own units first and then normalised,
    // because setValueNotifyingHost expects 0 to 1.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float)*value)));
}

// Without a given tail this is the longest automatic one: renderSignal makes room for all of it
// and cuts the rest off afterwards. A tail of 0.5 s at 48000 Hz is 24000 samples.
int tailLength (const InputSignal& input, std::optional<double> tailSeconds)
{
    return (int)std::round (tailSeconds.value_or (maxTailSeconds) * input.sampleRate);
}

void checkRenderLength (const InputSignal& input, std::optional<double> tailSeconds)
{
    // Added as doubles, because the sum of two int lengths could overflow before it is compared.
    // The limit is 2147483647 samples, about 12.4 hours at 48000 Hz.
    const double totalSamples = (double)input.audio.getNumSamples() + tailLength (input, tailSeconds);

    if (totalSamples >= (double)std::numeric_limits<int>::max())
        failWith ("The input is too long to render in one piece");

    // The later steps rely on at least one sample: fadeOutEnd, for one, writes to the last index,
    // which would be -1 in an empty buffer.
    if (totalSamples < 1.0)
        failWith ("Nothing to render: the input is empty and --tail is 0");
}

/** Counts how long the output has stayed below the silence floor and says
    where an automatic tail ends: quietSecondsToEnd after the sound fell below
    it, and never before the input has ended.
*/
class SilenceWatch
{
public:
    // The time is turned into samples once. The 250 ms named in the usage text make 12000 samples
    // at 48000 Hz.
    SilenceWatch (int inputEnd, double sampleRate)
        : inputLength (inputEnd)
        , quietSamplesToEnd ((int)std::round (quietSecondsToEnd * sampleRate))
    {
    }

    /** The length the render ends at within this block, if it ends in it. */
    std::optional<int> endWithin (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        for (int i = start; i < start + length; ++i)
        {
            // The count carries over from one call to the next, so a silence may span several
            // blocks. The blocks must therefore be passed in order, each once, after they have
            // been processed.
            quietSamples = isQuiet (buffer, i) ? quietSamples + 1 : 0;

            // Silence during the input counts too: if the input's end is already quiet for long
            // enough, the render ends exactly at inputLength. The result is a length, one more
            // than the index of the last sample kept.
            if (i + 1 >= inputLength && quietSamples >= quietSamplesToEnd)
                return i + 1;
        }

        return std::nullopt;
    }

private:
    // One channel above the floor is enough to make the sample sound; a level exactly at the floor
    // is still quiet.
    static bool isQuiet (const juce::AudioBuffer<float>& buffer, int index)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            if (std::abs (buffer.getSample (channel, index)) > silenceFloor)
                return false;

        return true;
    }

    const int inputLength;
    const int quietSamplesToEnd;
    int quietSamples = 0;
};

float freezeValue (TalvenoriscoAudioProcessor& processor)
{
    return processor.apvts.getRawParameterValue (ParamIds::freeze)->load();
}
} // namespace

// Also supplies the names for applyPreset's message about an unknown preset. Numbers start at 1,
// as --preset takes them, while program indices start at 0.
juce::String listPresets (juce::AudioProcessor& processor)
{
    juce::String text;

    for (int index = 0; index < processor.getNumPrograms(); ++index)
        text << juce::String (index + 1) << "  " << processor.getProgramName (index) << "\n";

    // Presets that cannot be loaded are listed with their problem instead of being left out, so
    // the user sees why a name fails.
    for (const auto& entry : PresetLibrary().list())
        text << "user  " << entry.name
             << (entry.isLoadable() ? "" : " (cannot be loaded: " + entry.problem + ")") << "\n";

    return text;
}

juce::String listParameters (juce::AudioProcessor& processor)
{
    juce::String text;

    for (const auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        jassert (ranged != nullptr);
        const auto& id = ranged->paramID;
        const auto& range = ranged->getNormalisableRange();
        // getDefaultValue is normalised to 0 to 1, so it is converted to the parameter's own units
        // before it becomes text.
        const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());

        text << id.paddedRight (' ', 20) << ranged->getName (64).paddedRight (' ', 20)
             << ParameterText::unitOf (id).paddedRight (' ', 8) << ParameterText::toText (id, range.start)
             << (ParameterText::isSwitch (id) ? " or " : " to ") << ParameterText::toText (id, range.end)
             << " (default " << ParameterText::toText (id, defaultValue) << ")";

        if (ParameterText::isSwitch (id))
            text << "; also 0 or 1";
        else if (ParameterText::unitOf (id) == "%")
            text << "; a plain number is a fraction, " << formatNumber (range.start) << " to "
                 << formatNumber (range.end);

        text << "\n";
    }

    return text;
}

// The order decides which value stays: single settings come last so that they change what the
// preset or state file has set, and an ID given twice ends at its later value.
void applySettings (TalvenoriscoAudioProcessor& processor, const RenderOptions& options)
{
    if (options.preset.isNotEmpty())
        applyPreset (processor, options.preset);

    // A default-made File stands for an option that was not given; runRender uses the same test.
    if (options.stateFile != juce::File())
        applyStateFile (processor, options.stateFile);

    for (const auto& setting : options.settings)
        applyParameterSetting (processor, setting);
}

InputSignal makeInputSignal (const RenderOptions& options)
{
    // The file case leaves the switch and is read below it, so the function returns a signal on
    // every path. For the generated sources one rate both shapes the samples and travels with
    // them.
    switch (options.source)
    {
        case InputSource::impulse:
            return {makeUnitImpulse (options.generatedSeconds, options.generatedRate), options.generatedRate};
        case InputSource::demo:
            return {makeDrumPattern (options.generatedSeconds, options.generatedRate), options.generatedRate};
        case InputSource::file:
            break;
    }

    return readAudioFile (options.input);
}

// Works in place on one buffer that holds the input followed by the longest possible tail. With a
// fixed tail the whole buffer is rendered; with an automatic one SilenceWatch may end the loop
// early, and the unused rest is cut off.
juce::AudioBuffer<float> renderSignal (TalvenoriscoAudioProcessor& processor, const InputSignal& input,
                                       std::optional<double> tailSeconds, int blockSize,
                                       const ProgressCallback& progress)
{
    // Has to come before the lengths are added as int below.
    checkRenderLength (input, tailSeconds);

    const int numChannels = input.audio.getNumChannels();
    const int inputLength = input.audio.getNumSamples();
    const int totalLength = inputLength + tailLength (input, tailSeconds);

    juce::AudioBuffer<float> buffer (numChannels, totalLength);
    // A new AudioBuffer holds undefined samples, and the part after the input must reach the
    // processor as silence.
    buffer.clear();

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, input.audio, channel, 0, inputLength);

    // Anything but one channel is treated as stereo, so the input must have one or two channels.
    const auto channelSet =
        numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    // The layout is set before prepareToPlay, so the processor prepares for the channels it will
    // get.
    if (!processor.setBusesLayout (layout))
        failWith ("The processor refused a " + channelSet.getDescription() + " layout");

    processor.setRateAndBufferSizeDetails (input.sampleRate, blockSize);
    processor.prepareToPlay (input.sampleRate, blockSize);

    juce::MidiBuffer midi;
    SilenceWatch silenceWatch (inputLength, input.sampleRate);
    int renderedLength = totalLength;

    // The condition reads renderedLength anew each time, so setting it inside the loop is what
    // stops an automatic tail.
    for (int start = 0; start < renderedLength; start += blockSize)
    {
        // The last block may be shorter: 1200 samples in blocks of 512 give 512, 512 and 176.
        const int length = juce::jmin (blockSize, totalLength - start);
        // Refers to the samples of buffer without copying them, so processBlock replaces the input
        // there with the output.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, start, length);
        processor.processBlock (block, midi);

        if (!tailSeconds.has_value())
            renderedLength = silenceWatch.endWithin (buffer, start, length).value_or (totalLength);

        // When the sound dies away early, the callback gets 1.0 at once, so the progress still
        // reaches its end.
        if (progress)
            progress (renderedLength < totalLength ? 1.0 : (double)(start + length) / (double)totalLength);
    }

    processor.releaseResources();
    // The last argument keeps the existing samples while the buffer is shortened.
    buffer.setSize (numChannels, renderedLength, true);
    return buffer;
}

// Looks at the peak of the same final stretch that fadeOutEnd would fade, or of the whole audio if
// that is shorter.
bool endsAboveSilence (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int length = juce::jmin (audio.getNumSamples(), (int)std::round (fadeOutSeconds * sampleRate));
    return audio.getMagnitude (audio.getNumSamples() - length, length) > silenceFloor;
}

void fadeOutEnd (juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int length = juce::jmin (audio.getNumSamples(), (int)std::round (fadeOutSeconds * sampleRate));
    const int start = audio.getNumSamples() - length;

    for (int i = 0; i < length; ++i)
    {
        // A single sample goes straight to the end of the curve, which also avoids dividing by
        // zero. With five samples the phases 0, 0.25, 0.5, 0.75 and 1 give gains of about 1, 0.85,
        // 0.5, 0.15 and 0.
        const auto phase = length > 1 ? (double)i / (double)(length - 1) : 1.0;
        const auto gain = (float)(0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * phase));

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            audio.setSample (channel, start + i, audio.getSample (channel, start + i) * gain);
    }

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        audio.setSample (channel, audio.getNumSamples() - 1, 0.0f); // the cosine's end, exactly
}

void writeStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    bool written = false;

    {
        // The inner block closes the stream before the function returns, and so before commit
        // renames the file.
        juce::FileOutputStream out (file);
        // FileOutputStream opens an existing file at its end, so it is moved to the start and
        // emptied before writing. A failed step skips those after it.
        written = out.openedOk() && out.setPosition (0) && out.truncate().wasOk() &&
                  out.write (state.getData(), state.getSize());
        // Pushes buffered bytes to the file, so that a late error, such as a full disk, shows in
        // the status checked next.
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    if (!written)
        failWith ("Cannot write state file: " + file.getFullPathName());
}

RenderReport runRender (const RenderOptions& options, const ProgressCallback& progress)
{
    std::vector<NamedPath> inputs;

    if (options.source == InputSource::file)
        inputs.push_back ({"INPUT", options.input});

    if (options.stateFile != juce::File())
        inputs.push_back ({"--state", options.stateFile});

    std::vector<NamedPath> outputs{{"OUTPUT", options.output}};

    if (options.saveStateFile != juce::File())
        outputs.push_back ({"--save-state", options.saveStateFile});

    // Runs before the processor is built or a file is created, so a refused path costs nothing.
    checkOutputPaths (inputs, outputs);

    TalvenoriscoAudioProcessor processor;
    applySettings (processor, options);
    RenderReport report;

    // Read after the settings are applied, since a preset, a state file or --set may have switched
    // it on.
    if (freezeValue (processor) > 0.5f)
        report.notices.add ("FREEZE is on from the start: the tank is empty and frozen, so the input "
                            "cannot reach it and only the dry sound is heard (--set FREEZE=0 lets it in)");

    // The input is made before the temporary files, so an unreadable one fails without creating
    // them.
    const auto input = makeInputSignal (options);

    // The temporary files exist from here on, so an interrupted render leaves none.
    PendingOutputs pending;
    const auto audioFile = pending.add (options.output);
    const auto stateFile =
        options.saveStateFile != juce::File() ? pending.add (options.saveStateFile) : juce::File();

    auto rendered = renderSignal (processor, input, options.tailSeconds, options.blockSize, progress);

    if (endsAboveSilence (rendered, input.sampleRate))
    {
        // An automatic tail that stops early ends in silence, so sound at the end without a given
        // tail means that the longest one was used up.
        const bool reachedLimit = !options.tailSeconds.has_value();
        auto notice = juce::String (reachedLimit ? "The sound sustains itself: it is still above -90 dBFS "
                                                   "after the longest automatic tail (30 s)"
                                                 : "The sound is still above -90 dBFS where the render "
                                                   "ends: it sustains itself or needs a longer --tail");

        if (options.fadeEnd)
        {
            fadeOutEnd (rendered, input.sampleRate);
            notice << ", so its last 20 ms were faded out (--no-fade keeps the hard end)";
        }
        else
            notice << "; it ends without a fade (--no-fade)";

        report.notices.add (notice);
    }

    // The target goes along with the temporary file because the temporary name has no audio
    // extension.
    writeAudioFile (rendered, input.sampleRate, options.bitsPerSample, options.output, audioFile);
    // The report holds the final names although the files are not there yet; it is returned just
    // when commit has succeeded.
    report.written.push_back (options.output);

    if (stateFile != juce::File())
    {
        // Taken from the same processor after the render, so it holds the settings as they stand
        // at the end.
        writeStateFile (processor, stateFile);
        report.written.push_back (options.saveStateFile);
    }

    // Comes after both files are complete. An exception before this point leaves the destructor of
    // pending to remove the temporary files.
    pending.commit();
    return report;
}
