// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Attenurandomizer.h"
#include "ParameterIds.h"
#include "engine/ReverbEngine.h"

/** The plugin: 28 parameters, eight factory programs, the reverb engine and
    the twelve randomizers that move its controls.
*/
class TalvenoriscoAudioProcessor : public juce::AudioProcessor
{
public:
    TalvenoriscoAudioProcessor();
    ~TalvenoriscoAudioProcessor() override;

    const juce::String getName() const override;

    /** Allocates and clears every engine memory and restarts the randomizers. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Processes in place; allocates nothing and takes no lock. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The plain value of a slot's parameter as the audio thread reads it: a
        non-finite value (which no range check stops) reads as the default.
    */
    float plainSlotValue (int slot) const noexcept;

    /** The name of the preset last loaded, factory or user: the tree's preset
        attribute, or the current program's name in a state that records none.
    */
    juce::String getLoadedPresetName();

    /** Restores a preset's state through the plugin's one restore and records its
        name. Message thread only.
    */
    juce::Result restorePreset (const juce::MemoryBlock& state, const juce::String& name);

    /** The tree's root element, and its attribute naming the preset last loaded
        (older versions restore a state and ignore it).
    */
    static constexpr const char* stateType = "Parameters";
    inline static const juce::Identifier presetNameAttribute{"preset"};

    /** The editor's undo history. Message thread only. */
    juce::UndoManager undoManager;

    juce::AudioProcessorValueTreeState apvts;

private:
    struct ParameterRefs
    {
        std::array<std::atomic<float>*, numSlots> slotValues{};
        std::array<std::atomic<float>*, numSlots> amountValues{};
        std::array<const juce::RangedAudioParameter*, numSlots> slotParameters{};
        std::array<float, numSlots> slotDefaults{}; // plain values, for the rare non-finite read
        std::atomic<float>* outGain = nullptr;
        std::atomic<float>* freeze = nullptr;
        std::atomic<float>* reverse = nullptr;
        std::atomic<float>* pitchLock = nullptr;
    };

    static float readFinite (const std::atomic<float>* value, float fallback) noexcept;
    bool isSwitchOn (const std::atomic<float>* value) const noexcept;

    /** The engine's settings for slot values and the current switches and output gain. */
    EngineSettings makeEngineSettings (const SlotValues& slotValues) const noexcept;

    /** The slots' plain values, unrandomized. */
    SlotValues plainSlotValues() const noexcept;

    /** Reads the parameters once per block, moves the randomizable ones inside
        their randomizer windows and publishes the results for the editor.
    */
    void computeEffectiveValues() noexcept;

    /** Tells an LV2 host every parameter's current value at its next block.
        Message thread or host set-up calls only: takes the listener locks.
    */
    void reportParameterValuesToLv2Host();

    ParameterRefs parameters;
    int currentProgram = 0;
    SlotValues effectiveValues{};
    ReverbEngine engine;

    //==============================================================================
    AttenurandomizerBank randomizerBank;

public:
    /** Published once per block by the audio thread, read by the editor at any time:
        the effective value of each slot as a 0..1 position (-1 while its randomizer
        is inactive), and in the parameter's own units.
    */
    std::array<std::atomic<float>, numSlots> liveNormalised;
    std::array<std::atomic<float>, numSlots> liveValues;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvenoriscoAudioProcessor)
};
