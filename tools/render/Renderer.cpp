#include "Renderer.h"

#include <cmath>
#include <limits>
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

#include "AudioFileChecks.h"
#include "GeneratedSignals.h"
#include "presets/PresetLibrary.h"
#include "processor/StatePersistence.h"

namespace
{
juce::String parameterId (const juce::AudioProcessorParameter* parameter)
{
    if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
        return withId->paramID;

    return {};
}

bool isSwitch (const juce::AudioProcessorParameter* parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (parameter) != nullptr;
}

juce::String allParameterIds (juce::AudioProcessor& processor)
{
    juce::StringArray ids;

    for (const auto* parameter : processor.getParameters())
        ids.add (parameterId (parameter));

    return ids.joinIntoString (", ");
}

/** A program index from "1" to "8", a full preset name or the name without its
    number ("Angelic Cathedral"), ignoring case; -1 when nothing matches.
*/
int findPresetIndex (juce::AudioProcessor& processor, const juce::String& text)
{
    if (text.containsOnly ("0123456789"))
    {
        const int index = text.getIntValue() - 1;
        return juce::isPositiveAndBelow (index, processor.getNumPrograms()) ? index : -1;
    }

    for (int index = 0; index < processor.getNumPrograms(); ++index)
    {
        const auto name = processor.getProgramName (index);

        if (name.equalsIgnoreCase (text) ||
            name.fromFirstOccurrenceOf (". ", false, false).equalsIgnoreCase (text))
            return index;
    }

    return -1;
}

void applyPreset (TalvenoriscoAudioProcessor& processor, const juce::String& text)
{
    if (const int index = findPresetIndex (processor, text); index >= 0)
        return processor.setCurrentProgram (index);

    // Not a factory preset: one of the user's, restored as the plugin restores it.
    const PresetLibrary library;
    juce::MemoryBlock state;

    if (!library.contains (text))
        failWith ("Unknown preset '" + text + "': use a number from 1 to " +
                  juce::String (processor.getNumPrograms()) + " or one of these names:\n" +
                  listPresets (processor));

    if (auto loaded = library.load (text, state); loaded.failed())
        failWith (loaded.getErrorMessage());

    if (auto restored = processor.restorePreset (state, text); restored.failed())
        failWith ("The preset '" + text + "' cannot be restored: " + restored.getErrorMessage());
}

// A saved state is about a kilobyte; reading stops well beyond that, so a
// device or a huge file named by mistake is refused instead of read to its end.
constexpr juce::int64 maxStateFileBytes = 1 << 20;

void applyStateFile (TalvenoriscoAudioProcessor& processor, const juce::File& file)
{
    juce::FileInputStream in (file);

    if (!in.openedOk())
        failWith ("Cannot read state file: " + file.getFullPathName());

    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, maxStateFileBytes + 1);

    const auto result =
        (juce::int64)data.getSize() > maxStateFileBytes
            ? juce::Result::fail ("it is larger than 1 MB")
            : StatePersistence::restore (processor.apvts, data.getData(), (int)data.getSize());

    if (result.failed())
        failWith (file.getFullPathName() +
                  " is not a Talvenorisco state file (one written by \"Save current state\" "
                  "or --save-state): " +
                  result.getErrorMessage());
}

void applyParameterSetting (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts,
                            const ParameterSetting& setting)
{
    auto* parameter = apvts.getParameter (setting.id);

    if (parameter == nullptr)
        failWith ("Unknown parameter ID '" + setting.id + "'. Valid IDs: " + allParameterIds (processor));

    const auto number = parseFiniteNumber (setting.valueText);
    const auto& range = parameter->getNormalisableRange();
    const auto value = (float)number.value_or (0.0);
    const auto rangeText =
        setting.id + " takes " + formatNumber (range.start) + " to " + formatNumber (range.end);

    if (isSwitch (parameter) && !(number.has_value() && (value == 0.0f || value == 1.0f)))
        failWith (setting.id + " is a switch: use 0 (off) or 1 (on), not '" + setting.valueText + "'");

    if (!number.has_value())
        failWith ("'" + setting.valueText + "' is not a number: " + rangeText);

    if (value < range.start || value > range.end)
        failWith (setting.id + "=" + setting.valueText + " is out of range: " + rangeText);

    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
}

void checkRenderLength (const InputSignal& input, double tailSeconds)
{
    const double totalSamples = input.audio.getNumSamples() + std::round (tailSeconds * input.sampleRate);

    if (totalSamples >= (double)std::numeric_limits<int>::max())
        failWith ("The input is too long to render in one piece");

    if (totalSamples < 1.0)
        failWith ("Nothing to render: the input is empty and --tail is 0");
}
} // namespace

juce::String listPresets (juce::AudioProcessor& processor)
{
    juce::String text;

    for (int index = 0; index < processor.getNumPrograms(); ++index)
        text << juce::String (index + 1) << "  " << processor.getProgramName (index) << "\n";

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
        const auto& range = ranged->getNormalisableRange();
        const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());

        text << parameterId (parameter).paddedRight (' ', 20) << ranged->getName (64).paddedRight (' ', 20);

        if (isSwitch (parameter))
            text << "switch 0 or 1";
        else
            text << formatNumber (range.start) << " to " << formatNumber (range.end);

        text << " (default " << formatNumber (defaultValue) << ")\n";
    }

    return text;
}

void applySettings (TalvenoriscoAudioProcessor& processor, const RenderOptions& options)
{
    if (options.preset.isNotEmpty())
        applyPreset (processor, options.preset);

    if (options.stateFile != juce::File())
        applyStateFile (processor, options.stateFile);

    for (const auto& setting : options.settings)
        applyParameterSetting (processor, processor.apvts, setting);
}

InputSignal readAudioFile (const juce::File& file)
{
    const auto name = file.getFullPathName();

    // One open of the file: the checks and the reader see the same bytes.
    auto in = std::make_unique<juce::FileInputStream> (file);

    if (!in->openedOk())
        failWith ("Cannot read " + name + ": " + in->getStatus().getErrorMessage());

    checkChunksFitInFile (*in, name);
    const auto fileBytes = in->getTotalLength();
    in->setPosition (0);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (in)));

    if (reader == nullptr)
        failWith ("Cannot read " + name + ": not a WAV or AIFF file");

    checkReaderFormat (*reader, fileBytes, name);

    if (reader->lengthInSamples >= std::numeric_limits<int>::max())
        failWith ("The input is too long to render in one piece");

    InputSignal input{juce::AudioBuffer<float> ((int)reader->numChannels, (int)reader->lengthInSamples),
                      reader->sampleRate};

    if (!reader->read (&input.audio, 0, input.audio.getNumSamples(), 0, true, true))
        failWith ("Cannot read the audio of " + file.getFullPathName());

    return input;
}

InputSignal makeInputSignal (const RenderOptions& options)
{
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

juce::AudioBuffer<float> renderSignal (TalvenoriscoAudioProcessor& processor, const InputSignal& input,
                                       double tailSeconds, int blockSize, const ProgressCallback& progress)
{
    checkRenderLength (input, tailSeconds);

    const int numChannels = input.audio.getNumChannels();
    const int inputLength = input.audio.getNumSamples();
    const int totalLength = inputLength + (int)std::round (tailSeconds * input.sampleRate);

    juce::AudioBuffer<float> buffer (numChannels, totalLength);
    buffer.clear();

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, input.audio, channel, 0, inputLength);

    const auto channelSet =
        numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    if (!processor.setBusesLayout (layout))
        failWith ("The processor refused a " + channelSet.getDescription() + " layout");

    processor.setRateAndBufferSizeDetails (input.sampleRate, blockSize);
    processor.prepareToPlay (input.sampleRate, blockSize);

    juce::MidiBuffer midi;

    for (int start = 0; start < totalLength; start += blockSize)
    {
        const int length = juce::jmin (blockSize, totalLength - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, start, length);
        processor.processBlock (block, midi);

        if (progress)
            progress ((double)(start + length) / (double)totalLength);
    }

    processor.releaseResources();
    return buffer;
}

void writeAudioFile (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                     const juce::File& output)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (output.getFileExtension());

    if (format == nullptr)
        failWith ("No audio format writes " + output.getFileExtension() + " files");

    // Destroyed last: deletes the temporary file on any failure below.
    juce::TemporaryFile temporary (output, juce::TemporaryFile::useHiddenFile);

    {
        std::unique_ptr<juce::OutputStream> stream = temporary.getFile().createOutputStream();

        if (stream == nullptr)
            failWith ("Cannot write into " + output.getParentDirectory().getFullPathName());

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
            stream.get(), sampleRate, (unsigned int)audio.getNumChannels(), bitsPerSample, {}, 0));

        if (writer == nullptr)
            failWith ("Cannot write a " + juce::String (bitsPerSample) + "-bit " + format->getFormatName() +
                      " file at " + formatNumber (sampleRate) + " Hz");

        stream.release(); // the writer owns it now

        if (!writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            failWith ("Writing " + output.getFullPathName() + " failed (is the disk full?)");
    }

    // The header is written when the writer closes; a short file means it failed.
    const auto expectedBytes =
        (juce::int64)audio.getNumSamples() * audio.getNumChannels() * (bitsPerSample / 8);

    if (temporary.getFile().getSize() < expectedBytes)
        failWith ("Writing " + output.getFullPathName() + " failed (is the disk full?)");

    if (!temporary.overwriteTargetFileWithTemporary())
        failWith ("Cannot replace " + output.getFullPathName());
}

void writeStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // replaceWithData goes through a temporary file too
    if (!file.replaceWithData (state.getData(), state.getSize()))
        failWith ("Cannot write state file: " + file.getFullPathName());
}

void runRender (const RenderOptions& options, const ProgressCallback& progress)
{
    TalvenoriscoAudioProcessor processor;
    applySettings (processor, options);

    const auto input = makeInputSignal (options);
    const auto rendered = renderSignal (processor, input, options.tailSeconds, options.blockSize, progress);
    writeAudioFile (rendered, input.sampleRate, options.bitsPerSample, options.output);

    if (options.saveStateFile != juce::File())
        writeStateFile (processor, options.saveStateFile);
}
