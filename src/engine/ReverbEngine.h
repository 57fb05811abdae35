// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "AllpassDiffuserBank.h"
#include "DampingFilterBank.h"
#include "EngineTables.h"
#include "FdnDelayLines.h"
#include "InputDiffuserBank.h"
#include "LoopSaturator.h"
#include "PreDelayLine.h"
#include "ReverseEngine.h"
#include "ShimmerBank.h"
#include "SineLfoBank.h"
#include "TankRest.h"
#include "TapeTransport.h"

/** What the engine is told once per block, each value in its control's own units. */
struct EngineSettings
{
    float preDelayMs = 0.0f;
    float size = 1.0f;      // scales the line delays, 0.1 .. 20 (the lines hold no more)
    float decay = 0.5f;     // loop gain at FEEDBACK 50 % and above, 0.10 .. 0.99
    float feedback = 0.8f;  // drive amount, 0 .. 1.2
    float diffusion = 0.5f; // 0 .. 1
    float mix = 0.5f;       // 0 dry .. 1 wet
    float lowCutHz = 20.0f;
    float highCutHz = 14000.0f;
    float modDepthMs = 2.0f; // 0 .. 5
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
class ReverbEngine;

/** The engine's sample loop, built for processors with AVX-512 (AVX2 code
    with more registers), for those with AVX2 (eight lanes in one register)
    and for any processor. All give the same output; ReverbEngine runs the
    fastest unless told otherwise.
*/
namespace engine_kernels
{
using Kernel = void (*) (ReverbEngine&, float* const*, int, int, int) noexcept;

/** The AVX-512 and AVX2 builds, or nullptr where this compiler or processor has none. */
Kernel avx512Kernel() noexcept;
Kernel avx2Kernel() noexcept;

Kernel genericKernel() noexcept;

/** The first build of these three that this processor runs. */
Kernel fastestKernel() noexcept;

/** What moves on in lanes while the tank rests (the LFO, shimmer head and
    tape phases, walks and glides), built for AVX2 or nullptr where this
    compiler or processor has none, and the fastest build this processor
    runs. Every build gives the same values.
*/
using RestKernel = void (*) (ReverbEngine&, int) noexcept;
RestKernel avx2RestKernel() noexcept;
RestKernel fastestRestKernel() noexcept;
} // namespace engine_kernels

class ReverbEngine
{
public:
    /** Sizes every memory for a sample rate and channel count (at least 2) and
        starts the engine as reset() does, with its glides at the initial
        settings. It runs the given build of the sample loop (the fastest
        this processor runs by default, or if the given one is nullptr), and
        rests in the generic build with the generic sample loop, else in the
        fastest.
        Allocates: call it from prepareToPlay, never while processing.
    */
    void prepare (double sampleRate, int numChannels, const EngineSettings& initial,
                  engine_kernels::Kernel sampleLoop = engine_kernels::fastestKernel());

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

    /** Whether the last block rested the tank: the input had stayed silent and
        the tank quiet long enough, so only the dry path ran while everything
        that moves with time moved on.
    */
    bool isResting() const noexcept { return resting; }

    /** Lets the tank rest on silence (the default), or keeps it running always. */
    void setRestingAllowed (bool allowed) noexcept { restingAllowed = allowed; }

    /** Where the lines' longest read can reach, in ms: the largest SIZE, MOD and tape offset. */
    static constexpr float longestLineReadMs = EngineTables::maxSize * EngineTables::lineMsPerSize.back() +
                                               EngineTables::lineOffsetMs.back() +
                                               EngineTables::maxModDepthMs + TapeTransport::maxLineOffsetMs;

private:
    static constexpr int numLines = EngineTables::numLines;

    template <typename LanesType>
    struct ReadInputs;
    template <typename LanesType>
    struct WriteInputs;
    template <typename LanesType, int numTanks>
    struct TankLanes;
    template <typename LanesType, int numTanks>
    struct TankHalfway;
    template <typename LanesType>
    struct LineTaps;
    struct Stretch;

    /** Hands a block's settings to the stages. */
    void applyBlockSettings (const EngineSettings& settings) noexcept;

    // Resting on silence (TankRest.h): the tank stops while nothing it holds
    // can be heard; on input it runs on from where everything moved to.

    /** What decides whether the tank may rest, and whether a rest may go on. */
    struct RestConditions
    {
        bool shimmerOn = false, reverseOn = false, freezeOn = false; // a change wakes the tank
        bool loopDecays = false;                                     // whatever the tank holds fades
        bool frozen = false; // wholly frozen: the loop neither hears nor scales by its settings
        float decay = 0.0f, feedback = 0.0f, shimmerMix = 0.0f,
              shimmerPitch = 0.0f; // what sets the loop's gain

        bool sameSwitches (const RestConditions& other) const noexcept
        {
            return shimmerOn == other.shimmerOn && reverseOn == other.reverseOn && freezeOn == other.freezeOn;
        }

        bool sameLoop (const RestConditions& other) const noexcept
        {
            return (frozen && other.frozen) ||
                   (decay == other.decay && feedback == other.feedback && shimmerMix == other.shimmerMix &&
                    shimmerPitch == other.shimmerPitch);
        }
    };

    /** The conditions of this block; whether the loop decays is only worked out on a silent input. */
    RestConditions restConditionsNow (bool inputSilent) noexcept;

    /** Whether every input sample of the block is silence (0, or not finite, which enters as 0). */
    static bool inputIsSilent (const float* const* channels, int numChannels, int numInputChannels,
                               int numSamples) noexcept;

    /** Whether this block, whose input is silent, may rest the tank; starts or ends a rest. */
    bool mayRest (const RestConditions& now) noexcept;

    /** Samples of silence that must have passed quietly before the tank rests. */
    int quietSamplesNeeded (const RestConditions& conditions) const noexcept;

    /** Whether no output sample of the block is above the output floor. */
    static bool outputBelowFloor (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** After a block the tank ran: counts it if its input was silent, its output below the output floor
        (quietBlock) and its writes quiet. */
    void watchTank (const RestConditions& now, bool quietBlock, int numSamples) noexcept;

    /** A resting block: everything that moves with time moves on by numSamples, and the dry silence goes out.
     */
    void rest (float* const* channels, int numChannels, int numSamples) noexcept;

    /** The glides and the stages of a rest that move on in lanes
        (EngineRest.h), in a lane type of one instruction set.
    */
    template <typename LanesType>
    void skipLaneStages (int numSamples) noexcept;

    template <typename LanesType>
    friend void skipEngineLaneStages (ReverbEngine&, int) noexcept;

    // The sample loop (EngineKernel.h), in a lane type of one instruction set.

    /** One block, in stretches of at most scratchLength samples: eight lanes
        of PairLanesType::Eight, and a stereo pair's tanks as one value of
        PairLanesType.
    */
    template <typename PairLanesType>
    void runSamples (float* const* channels, int numChannels, int numInputChannels, int numSamples) noexcept;

    /** A stretch's inputs into the dry rows and through the pre-delay, and
        through reverse and input diffusion where they can run ahead.
    */
    template <typename LanesType>
    void runInputStages (Stretch& stretch, float* const* channels, int numChannels,
                         int numInputChannels) noexcept;

    /** Whether every line read of the coming stretch stays at least 6 samples
        behind the write position, so that a sample's reads may run before
        the writes of the two samples before it.
    */
    bool linesReachPastNextWrite() const noexcept;

    /** A stereo stretch's tank steps, three samples under way at once (a
        sample's line writes, the next one's dampers and saturator, the reads
        of the one after that); both tanks in one value where LanesType
        holds two channels.
    */
    template <typename LanesType>
    void runStereoTanksOverlapped (Stretch& stretch) noexcept;

    /** A stretch's tank steps one sample after the other, for any channel count. */
    template <typename LanesType>
    void runTanksSampleBySample (Stretch& stretch, int numChannels) noexcept;

    /** The dry and wet mix of a stretch into the channels. */
    template <typename LanesType>
    void mixStretch (const Stretch& stretch, float* const* channels, int numChannels) noexcept;

    /** Sample i's glides and modulation for the tank reads (SIZE, MOD, the
        LFOs, the freeze amount and the shimmer blend).
    */
    template <typename LanesType>
    void nextReadInputs (ReadInputs<LanesType>& in, Stretch& stretch, int i) noexcept;

    /** The glides' step for the reads but MOD's: SIZE, the freeze amount, the shimmer blend. */
    template <typename LanesType>
    void glideReadInputs (ReadInputs<LanesType>& in) noexcept;

    /** Whether a step of a one-pole glide leaves it as it is: at its target,
        or as near as a step can take it. Over a stretch, with the block's
        settings, it then stands still and one step does for all samples.
    */
    bool glideStandsStill (float value, float target) const noexcept
    {
        return glided (value, target) == value;
    }

    /** One step of the SIZE, MOD, MIX or DECAY glide, for one value or side by side. */
    template <typename Value>
    Value glided (const Value& value, const Value& target) const noexcept
    {
        return onePoleGlideStep (value, target, paramSmoothingCoeff);
    }

    /** How much of the loop passes through the shimmer heads at a freeze amount. */
    float shimmerAmountAt (float freeze) const noexcept { return (1.0f - freeze) * lastSettings.shimmerMix; }

    /** Whether the heads are in the loop at a shimmer amount. */
    static bool shimmerInLoop (float amount) noexcept { return amount > EngineTables::shimmerThreshold; }

    /** Whether every glide but MOD's stands still: SIZE, MIX, DECAY, and the freeze and output gain ramps. */
    bool glidesStandStill() const noexcept;

    /** Sample i's glides and drive step for the tank writes (DECAY, the
        drive), and its MIX and output gain for the mix.
    */
    template <typename LanesType>
    void nextWriteInputs (WriteInputs<LanesType>& in, Stretch& stretch, int i) noexcept;

    /** Sample i of a channel pair through the input stages, unless they ran
        ahead; and their move on after the sample.
    */
    template <typename LanesType>
    void inputStagesOfSample (const Stretch& stretch, int even, int i) noexcept;
    template <typename LanesType>
    void advanceInputStages (const Stretch& stretch) noexcept;

    /** Sample i of a channel pair's freeze lock, reverse and input diffusion. */
    template <typename LanesType>
    void lockReverseAndDiffuse (int even, int i, float freeze, float inputCoefficient) noexcept;

    /** The stages of one sample's step through the eight-line tanks of
        numTanks lane values from firstChannel (each value holding
        LanesType::numChannels channels): line reads (framesAhead n reads
        for the sample n after the one whose lines are written next;
        with taps, a stereo pair's reads that step on with the write position
        keep the frames they share with the last ones), shimmer heads,
        in-loop diffusers with the Hadamard mix and the wet taps; then
        dampers, the drive (whole, or one of its halves), and the line
        writes with sample i of the diffused input, whose place the wet
        sample takes.
    */
    template <typename LanesType, int numTanks>
    void readLines (int firstChannel, int framesAhead, const ReadInputs<LanesType>& in,
                    TankLanes<LanesType, numTanks>& lineOut, LineTaps<LanesType>* taps) const noexcept;
    template <typename LanesType, int numTanks>
    void passShimmerHeads (int firstChannel, const ReadInputs<LanesType>& in,
                           TankLanes<LanesType, numTanks>& lineOut) noexcept;
    template <typename LanesType, int numTanks>
    void diffuseAndMix (int firstChannel, const ReadInputs<LanesType>& in,
                        const TankLanes<LanesType, numTanks>& lineOut, TankHalfway<LanesType, numTanks>& out,
                        LineTaps<LanesType>* taps) noexcept;
    template <typename LanesType, int numTanks>
    void damp (int firstChannel, const TankHalfway<LanesType, numTanks>& halfway,
               TankLanes<LanesType, numTanks>& damped) noexcept;
    enum class DriveHalf
    {
        both,
        saturation,
        sagAndTone
    };
    template <DriveHalf half, typename LanesType, int numTanks>
    void drive (int firstChannel, const WriteInputs<LanesType>& in,
                TankLanes<LanesType, numTanks>& signal) noexcept;
    template <typename LanesType, int numTanks>
    void writeLines (int firstChannel, const TankHalfway<LanesType, numTanks>& halfway,
                     const TankLanes<LanesType, numTanks>& driven, int i, float freeze,
                     float loopGain) noexcept;

    /** The first half of the step: the stages up to the mix and the wet taps. */
    template <typename LanesType, int numTanks>
    void readTanks (int firstChannel, int framesAhead, const ReadInputs<LanesType>& in,
                    TankHalfway<LanesType, numTanks>& out, LineTaps<LanesType>* taps) noexcept;

    /** The second half: from the dampers to the line writes. The wet samples become the last ones. */
    template <typename LanesType, int numTanks>
    void writeTanks (int firstChannel, const TankHalfway<LanesType, numTanks>& halfway, int i,
                     const WriteInputs<LanesType>& in) noexcept;

    /** The stages of a stereo sample that runStereoTanksOverlapped runs for
        three samples at once: its reads (for a sample up to two frames
        ahead of the lines' next write) with their inputs, started and
        ended; its write inputs with the dampers and the first half of the
        drive; then the input stages and the rest of the drive, before the
        line writes.
    */
    template <typename LanesType, int numTanks>
    void readSample (Stretch& stretch, int i, ReadInputs<LanesType>& reads,
                     TankHalfway<LanesType, numTanks>& out, LineTaps<LanesType>& taps) noexcept;
    template <typename LanesType, int numTanks>
    void startReads (Stretch& stretch, int i, ReadInputs<LanesType>& reads,
                     TankLanes<LanesType, numTanks>& lineOut, LineTaps<LanesType>& taps) noexcept;
    template <typename LanesType, int numTanks>
    void endReads (const Stretch& stretch, const ReadInputs<LanesType>& reads,
                   TankLanes<LanesType, numTanks>& lineOut, TankHalfway<LanesType, numTanks>& out,
                   LineTaps<LanesType>& taps) noexcept;
    template <typename LanesType, int numTanks>
    void saturateSample (Stretch& stretch, int i, WriteInputs<LanesType>& writes,
                         const TankHalfway<LanesType, numTanks>& halfway,
                         TankLanes<LanesType, numTanks>& saturated) noexcept;
    template <typename LanesType, int numTanks>
    void finishDrive (const Stretch& stretch, int i, const WriteInputs<LanesType>& writes,
                      const TankLanes<LanesType, numTanks>& saturated,
                      TankLanes<LanesType, numTanks>& driven) noexcept;

    /** Both halves of sample i, one after the other. */
    template <typename LanesType, int numTanks>
    void stepTanks (int firstChannel, int i, const ReadInputs<LanesType>& reads,
                    const WriteInputs<LanesType>& writes) noexcept;

    /** Moves the stages of the reads on by one sample, after all channels; the lines move on after the
     * writes. */
    template <typename LanesType>
    void advanceReads (const Stretch& stretch) noexcept;

    /** Samples the input stages run ahead of the tank at a time. Each
        stretch starts the tank's chain of dependent steps afresh, so long
        stretches keep the processor busy; at 22.05 kHz and below the input
        diffusers' shortest delay is shorter than a stretch, so there they
        run with the tank.
    */
    static constexpr int scratchLength = InputDiffuserBank::maxStretch;
    static_assert (scratchLength == ReverseEngine::maxStretch && scratchLength == LoopSaturator::maxStretch);

    template <typename LanesType>
    friend void runEngineSamples (ReverbEngine&, float* const*, int, int, int) noexcept;

    double sampleRate = 44100.0;
    int numPreparedChannels = 0;
    EngineSettings lastSettings;
    engine_kernels::Kernel kernel = engine_kernels::genericKernel();
    engine_kernels::RestKernel restKernel = nullptr; // set by prepare

    // SIZE, MOD, MIX and DECAY glide per sample with one 25 ms one-pole.
    float smoothedSize = 1.0f;
    float smoothedModDepth = 2.0f;
    float smoothedMix = 0.5f;
    float smoothedDecay = 0.5f;
    float paramSmoothingCoeff = 1.0f;
    float lastWet[2]{};

    PreDelayLine preDelay;
    FdnDelayLines fdnLines;
    SineLfoBank lineLfos;
    DampingFilterBank dampers;
    InputDiffuserBank inputDiffusers;
    AllpassDiffuserBank loopDiffusers;
    ShimmerBank shimmerHeads; // head i serves line i
    LoopSaturator saturator;
    TapeTransport tape;
    ReverseEngine reverser;

    juce::SmoothedValue<float> outputGain, freezeGain;

    bool restingAllowed = true, resting = false;
    int restedSamples = 0;
    RestConditions watchedConditions, restingConditions;
    tank_rest::QuietCounter quietCounter;
    float loopGainDecay = -1.0f, loopGainDrive = -1.0f, loopGainBound = 2.0f; // the last bound and its inputs

    // The input stages' samples of one stretch, per channel (pairs): the dry
    // input, the signal through pre-delay, freeze lock and reverse, and that
    // signal diffused.
    std::vector<float> scratch;
    std::vector<float*> dryRows, reversedRows, diffusedRows;
};
