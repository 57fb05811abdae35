#pragma once

#include <array>

#include <juce_audio_basics/juce_audio_basics.h>

#include "AllpassDiffuser.h"
#include "DampingFilter.h"
#include "EngineTables.h"
#include "FdnDelayLine.h"
#include "LoopSaturator.h"
#include "PreDelayLine.h"
#include "ReverseEngine.h"
#include "ShimmerBank.h"
#include "SineLfo.h"
#include "TapeTransport.h"

/** What the engine is told once per block, each value in its control's own units. */
struct EngineSettings
{
    float preDelayMs = 0.0f;
    float size = 1.0f;      // scales the line delays, 0.1 .. 20
    float decay = 0.5f;     // loop gain at FEEDBACK 50 % and above, 0.10 .. 0.99
    float feedback = 0.8f;  // drive amount, 0 .. 1.2
    float diffusion = 0.5f; // 0 .. 1
    float mix = 0.5f;       // 0 dry .. 1 wet
    float lowCutHz = 20.0f;
    float highCutHz = 14000.0f;
    float modDepthMs = 2.0f;
    float warp = 0.0f;       // tape amount, 0 .. 1
    float shimmerMix = 0.0f; // 0 .. 1
    float shimmerPitchSemitones = 12.0f;
    float outputGainDb = 0.0f; // -100 and below mutes
    bool freeze = false;
    bool reverse = false;
};

/** The reverb: pre-delay, freeze lock and reverse, four input all-pass
    diffusers, and an eight-line feedback delay network whose lines pass
    shimmer heads, in-loop diffusers, a Hadamard mix, dampers and a drive
    stage on every trip round the loop, then the dry/wet mix and the output
    gain. It never sees the host: the processor hands it plain settings once
    per block.
*/
class ReverbEngine
{
public:
    /** Sizes every memory for a sample rate and channel count (at least 2) and
        starts the engine as reset() does, with its glides at the initial
        settings. Allocates: call it from prepareToPlay, never while processing.
    */
    void prepare (double sampleRate, int numChannels, const EngineSettings& initial);

    /** Clears every memory and filter, restarts the oscillators and noise
        sources and puts the glides at the settings last handed to prepare or
        process. Keeps the memories prepare sized, so it allocates nothing.
    */
    void reset();

    /** Processes numSamples of numChannels channels in place. Channels at or
        above numInputChannels take channel 0's input. The settings apply from
        this block on; the smoothed ones glide there. Audio thread: allocates
        nothing, takes no lock. numChannels must not exceed the prepared count.
    */
    void process (float* const* channels, int numChannels, int numInputChannels, int numSamples,
                  const EngineSettings& settings) noexcept;

private:
    static constexpr int numLines = EngineTables::numLines;
    static constexpr int numInputDiffusers = EngineTables::numInputDiffusers;

    struct TankInputs;

    /** Hands a block's settings to the stages. */
    void applyBlockSettings (const EngineSettings& settings) noexcept;

    /** One channel's step through the eight-line tank: returns the wet sample. */
    float processTank (int channel, float diffusedInput, const TankInputs& in) noexcept;

    /** Moves every stage's write position on by one sample, after all channels. */
    void advance() noexcept;

    double sampleRate = 44100.0;
    int numPreparedChannels = 0;
    EngineSettings lastSettings;

    // SIZE, MOD, MIX and DECAY glide per sample with one 25 ms one-pole.
    float smoothedSize = 1.0f;
    float smoothedModDepth = 2.0f;
    float smoothedMix = 0.5f;
    float smoothedDecay = 0.5f;
    float paramSmoothingCoeff = 1.0f;
    float lastWet[2]{};

    PreDelayLine preDelay;
    std::array<FdnDelayLine, numLines> fdnLines;
    std::array<SineLfo, numLines> lineLfos;
    std::array<DampingFilter, numLines> dampers;
    std::array<AllpassDiffuser, numInputDiffusers> inputDiffusers;
    std::array<AllpassDiffuser, numLines> loopDiffusers;
    ShimmerBank shimmerHeads; // head i serves line i
    LoopSaturator saturator;
    TapeTransport tape;
    ReverseEngine reverser;

    juce::SmoothedValue<float> outputGain, freezeGain;
};
