#pragma once

#include <array>
#include <atomic>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Attenurandomizer.h"
#include "ParameterIds.h"
#include "engine/AllpassDiffuser.h"
#include "engine/DampingFilter.h"
#include "engine/EngineTables.h"
#include "engine/FdnDelayLine.h"
#include "engine/LoopSaturator.h"
#include "engine/PreDelayLine.h"
#include "engine/ReverseEngine.h"
#include "engine/ShimmerBank.h"
#include "engine/SineLfo.h"
#include "engine/TapeTransport.h"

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

    juce::AudioProcessorValueTreeState apvts;

private:
    struct ParameterRefs
    {
        std::array<std::atomic<float>*, numSlots> slotValues{};
        std::array<std::atomic<float>*, numSlots> amountValues{};
        std::array<const juce::RangedAudioParameter*, numSlots> slotParameters{};
        std::atomic<float>* outGain = nullptr;
        std::atomic<float>* freeze = nullptr;
        std::atomic<float>* reverse = nullptr;
        std::atomic<float>* pitchLock = nullptr;
    };

    /** The unrandomized values of one block. */
    struct BlockSettings
    {
        float outGainDb = 0.0f;
        bool freeze = false;
        bool reverse = false;
    };

    static float readFinite (const std::atomic<float>* value, float fallback) noexcept;
    bool isSwitchOn (const std::atomic<float>* value) const noexcept;
    BlockSettings readBlockSettings() const noexcept;

    /** Reads the parameters once per block, moves the randomizable ones inside
        their randomizer windows and publishes the results for the editor.
    */
    void computeEffectiveValues() noexcept;

    // The engine's conductor (src/engine/EngineConductor.cpp).
    void prepareEngine (double sampleRate, int numChannels);
    void runEngine (juce::AudioBuffer<float>& buffer, int numChannelsToProcess,
                    const BlockSettings& settings) noexcept;

    /** Tells an LV2 host every parameter's current value at its next block.
        Message thread or host set-up calls only: takes the listener locks.
    */
    void reportParameterValuesToLv2Host();

    ParameterRefs parameters;
    int currentProgram = 0;
    SlotValues effectiveValues{};

    //==============================================================================
    // Engine state
    // The engine's per-block and per-sample helpers (src/engine/EngineConductor.cpp),
    // all on the audio thread, none of them allocating.
    struct TankInputs;

    /** Hands the block's effective values and switches to the stages. */
    void applyBlockSettings (const BlockSettings& settings) noexcept;

    /** One channel's step through the eight-line tank: returns the wet sample. */
    float processTank (int channel, float diffusedInput, const TankInputs& in) noexcept;

    /** Moves every stage's write position on by one sample, after all channels. */
    void advanceEngine() noexcept;

    // SIZE, MOD, MIX and DECAY glide per sample with one 25 ms one-pole.
    float smoothedSize = 1.0f;
    float smoothedModDepth = 2.0f;
    float smoothedMix = 0.5f;
    float smoothedDecay = 0.5f;
    float paramSmoothingCoeff = 1.0f;
    float lastWet[2]{};

    PreDelayLine preDelay;
    std::array<FdnDelayLine, EngineTables::numLines> fdnLines;
    std::array<SineLfo, EngineTables::numLines> lineLfos;
    std::array<DampingFilter, EngineTables::numLines> dampers;
    std::array<AllpassDiffuser, EngineTables::numInputDiffusers> inputDiffusers;
    std::array<AllpassDiffuser, EngineTables::numLines> loopDiffusers;
    ShimmerBank shimmerHeads; // head i serves line i
    LoopSaturator saturator;
    TapeTransport tape;
    ReverseEngine reverser;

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
    juce::SmoothedValue<float> outputGain, freezeGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvenoriscoAudioProcessor)
};
