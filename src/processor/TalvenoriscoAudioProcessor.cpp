// SPDX-License-Identifier: GPL-3.0-or-later
#include "TalvenoriscoAudioProcessor.h"

#include "EngineSettingsFromSlots.h"
#include "FactoryPresets.h"
#include "ParameterLayout.h"
#include "StatePersistence.h"
#include "SupportedSampleRates.h"
#include "editor/TalvenoriscoAudioProcessorEditor.h"

namespace
{
constexpr double tailLengthSeconds = 30.0;
constexpr float activeAmountThreshold = 0.001f;

std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    auto* value = apvts.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}
} // namespace

TalvenoriscoAudioProcessor::TalvenoriscoAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, stateType, createParameterLayout())
{
    for (size_t slot = 0; slot < (size_t)numSlots; ++slot)
    {
        parameters.slotValues[slot] = rawValue (apvts, slotParamIds[slot]);
        parameters.amountValues[slot] = rawValue (apvts, slotAmountIds[slot]);
        parameters.slotParameters[slot] = apvts.getParameter (slotParamIds[slot]);
        parameters.slotDefaults[slot] = parameters.slotParameters[slot]->convertFrom0to1 (
            parameters.slotParameters[slot]->getDefaultValue());
        liveNormalised[slot].store (-1.0f, std::memory_order_relaxed);
        liveValues[slot].store (0.0f, std::memory_order_relaxed);
    }

    parameters.outGain = rawValue (apvts, ParamIds::outGain);
    parameters.freeze = rawValue (apvts, ParamIds::freeze);
    parameters.reverse = rawValue (apvts, ParamIds::reverse);
    parameters.pitchLock = rawValue (apvts, ParamIds::shimmerPitchLock);
}

TalvenoriscoAudioProcessor::~TalvenoriscoAudioProcessor() = default;

const juce::String TalvenoriscoAudioProcessor::getName() const
{
    return "Talvenorisco";
}

//==============================================================================
void TalvenoriscoAudioProcessor::prepareToPlay (double hostSampleRate, int maximumExpectedSamplesPerBlock)
{
    // The engine's memories grow with the rate: beyond the supported range the
    // whole processor, block conversions included, runs at the range's top.
    const double sampleRate = SupportedSampleRates::forProcessing (hostSampleRate);

    if (sampleRate != hostSampleRate)
        setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);

    const int numChannels = std::max (2, std::max (getTotalNumInputChannels(), getTotalNumOutputChannels()));

    // The engine starts where the unrandomized controls are.
    engine.prepare (sampleRate, numChannels, makeEngineSettings (plainSlotValues()));

    randomizerBank.prepare (sampleRate);

    for (int slot = 0; slot < numSlots; ++slot)
        randomizerBank.setAmount (slot, readFinite (parameters.amountValues[(size_t)slot], 0.0f), true);

    reportParameterValuesToLv2Host();
}

void TalvenoriscoAudioProcessor::releaseResources() {}

void TalvenoriscoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int totalIn = getTotalNumInputChannels();
    const int totalOut = getTotalNumOutputChannels();

    for (int channel = totalIn; channel < totalOut; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    const int numChannelsToProcess = std::min (buffer.getNumChannels(), std::max (totalIn, totalOut));

    computeEffectiveValues();
    engine.process (buffer.getArrayOfWritePointers(), numChannelsToProcess, totalIn, buffer.getNumSamples(),
                    makeEngineSettings (effectiveValues));

    // The bank advances once per sample; it is read only at block starts, so
    // it can catch up on the whole block after the engine has run.
    randomizerBank.advance (buffer.getNumSamples());
}

//==============================================================================
float TalvenoriscoAudioProcessor::readFinite (const std::atomic<float>* value, float fallback) noexcept
{
    const float v = value->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : fallback;
}

bool TalvenoriscoAudioProcessor::isSwitchOn (const std::atomic<float>* value) const noexcept
{
    return readFinite (value, 0.0f) > 0.5f;
}

float TalvenoriscoAudioProcessor::plainSlotValue (int slot) const noexcept
{
    return readFinite (parameters.slotValues[(size_t)slot], parameters.slotDefaults[(size_t)slot]);
}

SlotValues TalvenoriscoAudioProcessor::plainSlotValues() const noexcept
{
    SlotValues values;

    for (int slot = 0; slot < numSlots; ++slot)
        values[(size_t)slot] = plainSlotValue (slot);

    return values;
}

EngineSettings TalvenoriscoAudioProcessor::makeEngineSettings (const SlotValues& slotValues) const noexcept
{
    return engineSettingsFromSlots (slotValues, readFinite (parameters.outGain, 0.0f),
                                    isSwitchOn (parameters.freeze), isSwitchOn (parameters.reverse));
}

void TalvenoriscoAudioProcessor::computeEffectiveValues() noexcept
{
    const bool pitchLocked = isSwitchOn (parameters.pitchLock);

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto index = (size_t)slot;
        const auto& range = parameters.slotParameters[index]->getNormalisableRange();
        const bool lockThisSlot = pitchLocked && slot == shimmerPitchSlot;

        randomizerBank.setAmount (slot, readFinite (parameters.amountValues[index], 0.0f), false);

        float base = plainSlotValue (slot);

        if (lockThisSlot)
            base = std::round (base);

        float effective = base;
        float normalised = -1.0f;

        if (std::abs (randomizerBank.getAmountSmoothed (slot)) > activeAmountThreshold)
        {
            normalised = randomizerBank.modulate (slot, range.convertTo0to1 (range.snapToLegalValue (base)));
            effective = range.snapToLegalValue (range.convertFrom0to1 (normalised));

            if (lockThisSlot)
            {
                effective = std::clamp (std::round (effective), -12.0f, 12.0f);
                normalised = range.convertTo0to1 (range.snapToLegalValue (effective));
            }
        }

        effectiveValues[index] = effective;
        liveNormalised[index].store (normalised, std::memory_order_relaxed);
        liveValues[index].store (effective, std::memory_order_relaxed);
    }
}

//==============================================================================
double TalvenoriscoAudioProcessor::getTailLengthSeconds() const
{
    return tailLengthSeconds;
}
bool TalvenoriscoAudioProcessor::acceptsMidi() const
{
    return false;
}
bool TalvenoriscoAudioProcessor::producesMidi() const
{
    return false;
}
bool TalvenoriscoAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* TalvenoriscoAudioProcessor::createEditor()
{
    return new TalvenoriscoAudioProcessorEditor (*this);
}

bool TalvenoriscoAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
int TalvenoriscoAudioProcessor::getNumPrograms()
{
    return numFactoryPresets;
}
int TalvenoriscoAudioProcessor::getCurrentProgram()
{
    return currentProgram;
}

void TalvenoriscoAudioProcessor::setCurrentProgram (int index)
{
    if (!juce::isPositiveAndBelow (index, numFactoryPresets))
        return;

    currentProgram = index;
    applyFactoryPreset (factoryPresets[(size_t)index], apvts);
    apvts.state.setProperty (presetNameAttribute, factoryPresets[(size_t)index].name, nullptr);
}

const juce::String TalvenoriscoAudioProcessor::getProgramName (int index)
{
    if (!juce::isPositiveAndBelow (index, numFactoryPresets))
        return {};

    return factoryPresets[(size_t)index].name;
}

void TalvenoriscoAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::String TalvenoriscoAudioProcessor::getLoadedPresetName()
{
    return apvts.state.getProperty (presetNameAttribute, getProgramName (currentProgram)).toString();
}

juce::Result TalvenoriscoAudioProcessor::restorePreset (const juce::MemoryBlock& state,
                                                        const juce::String& name)
{
    const auto restored = StatePersistence::restore (apvts, state.getData(), (int)state.getSize());

    if (restored.wasOk())
    {
        apvts.state.setProperty (presetNameAttribute, name, nullptr);
        reportParameterValuesToLv2Host();
    }

    return restored;
}

//==============================================================================
void TalvenoriscoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StatePersistence::save (apvts, destData);
}

void TalvenoriscoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    StatePersistence::restore (apvts, data, sizeInBytes);
    reportParameterValuesToLv2Host();
}

//==============================================================================
// The framework's LV2 wrapper sends the host a parameter's value (patch:Set, at
// its next run) only after the parameter reports a change, so a host would show
// the values a new instance starts with, or the ones a restored state left
// unchanged, as nothing at all. Reporting every value after preparing (which
// the wrapper does once, when the host instantiates) and after a restore fixes
// that; presets already set, and so report, every parameter. Only for LV2: the
// VST3 wrapper would pass each report on as an edit by the user, and its host
// reads the values itself.
void TalvenoriscoAudioProcessor::reportParameterValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

//==============================================================================
bool TalvenoriscoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TalvenoriscoAudioProcessor();
}
