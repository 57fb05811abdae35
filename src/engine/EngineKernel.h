// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's sample loop, a stretch of at most 128 samples at a time: the
// input stages that never hear the tank run over the whole stretch first;
// then, sample by sample, the glides, the modulation and the drive step and
// the tank step of every channel (in stereo three samples are under way at
// once: one sample's line writes, the next one's saturator and the reads of
// the one after that); then the mix. The tank's eight lines run as the
// eight lanes of one value; in stereo both channels' tanks run as the
// sixteen lanes of one value (the Hadamard mix and the wet taps within each
// channel's eight).
//
// Included by each kernel source (EngineKernelGeneric.cpp, EngineKernelAvx2.cpp,
// EngineKernelAvx512.cpp) after the lane types of its instruction set. Its
// templates are instantiated on each build's own lane types and its helpers
// have internal linkage; what is neither (the Stretch) is plain data that is
// inlined. tests/engine/kernel-symbols.sh checks that no build exports a
// definition the linker could hand to another.

#include <limits>

#include "ReverbEngine.h"

namespace
{
/** Sylvester-ordered Walsh-Hadamard mix as a three-stage butterfly (lanes one,
    two, then four apart), scaled by 1 / sqrt (8) so it keeps the energy. At
    each stage the lower lane of a pair takes the sum, the upper one the
    difference (lower minus upper). Each channel's eight lanes mix among
    themselves.
*/
template <typename LanesType>
forcedinline LanesType hadamardMix (const LanesType& in) noexcept
{
    // partner + x where the lane is the lower one, partner - x where it is the upper one.
    const auto index = laneIndicesOf (in);
    const auto butterfly = [&index] (const LanesType& x, const LanesType& partner, int distance)
    { return partner + x * select ((index & distance) == 0, LanesType (1.0f), LanesType (-1.0f)); };

    const auto a = butterfly (in, swapNeighbours (in), 1);
    const auto b = butterfly (a, swapPairs (a), 2);
    return butterfly (b, swapHalves (b), 4) * EngineTables::invSqrt8;
}

/** The wet taps of every channel of a value, which take disjoint halves of
    its eight diffuser outputs d with different signs: lane 8 c holds
    (d0 + d2 - d4 - d6) / 2 of channel c, lane 8 c + 1 (d1 - d3 + d5 - d7) / 2.
    Even channels take the first, odd ones the second.
*/
template <typename LanesType>
forcedinline LanesType wetTaps (const LanesType& d) noexcept
{
    using L = LanesType;
    const auto odd = (laneIndicesOf (d) & 1) == 1;
    const auto twoApart = swapPairs (d);
    const auto fourApart = swapHalves (d);
    const auto sixApart = swapHalves (twoApart);
    return (d + twoApart * select (odd, L (-1.0f), L (1.0f)) + fourApart * select (odd, L (1.0f), L (-1.0f)) -
            sixApart) *
           0.5f;
}

/** The frozen loop's soft clip: unity up to 0.9, then bending towards 0.995. */
template <typename LanesType>
forcedinline LanesType softClipFrozen (const LanesType& x) noexcept
{
    using EngineTables::frozenClipHeadroom, EngineTables::frozenClipKnee;
    const auto magnitude = absolute (x);
    const auto q = magnitude - frozenClipKnee;
    const auto clipped = frozenClipKnee + frozenClipHeadroom * q / (q + frozenClipHeadroom);
    return select (magnitude <= frozenClipKnee, x, select (x >= 0.0f, clipped, -clipped));
}

/** 0 * softClipFrozen (x) without the clip: a zero with the sign of x (which
    is finite), as the product has.
*/
template <typename LanesType>
forcedinline LanesType zeroWithSignOf (const LanesType& x) noexcept
{
    return floatsFromBits (bitsOf (x) & std::numeric_limits<int32_t>::min());
}

/** A stretch of one channel's input into its dry and pre-delay rows, or
    silence where it has none (in nullptr). A non-finite input sample must
    not reach any memory: it enters as silence.
*/
template <typename LanesType>
forcedinline void fillFromInput (const float* in, float* dry, float* reversed, int numSamples) noexcept
{
    using L = LanesType;
    const auto finiteOrSilence = [] (const auto& x) {
        return select (absolute (x) <= std::numeric_limits<float>::max(), x,
                       std::decay_t<decltype (x)> (0.0f));
    };
    int i = 0;

    for (; i + L::size <= numSamples; i += L::size)
    {
        const auto x = in != nullptr ? finiteOrSilence (L::load (in + i)) : L (0.0f);
        x.store (dry + i);
        x.store (reversed + i);
    }

    for (; i < numSamples; ++i)
        dry[i] = reversed[i] = in != nullptr ? finiteOrSilence (in[i]) : 0.0f;
}

/** Whether any of numSamples samples of the rows is -0. */
template <typename LanesType>
forcedinline bool holdsNegativeZero (const float* const* rows, int numRows, int numSamples) noexcept
{
    using L = LanesType;
    constexpr auto negativeZero = std::numeric_limits<int32_t>::min();

    for (int k = 0; k < numRows; ++k)
    {
        int i = 0;

        for (; i + L::size <= numSamples; i += L::size)
            if (anyLane (bitsOf (L::load (rows[k] + i)) == negativeZero))
                return true;

        for (; i < numSamples; ++i)
            if (bitsOf (rows[k][i]) == negativeZero)
                return true;
    }

    return false;
}
} // namespace

/** What one sample's tank reads need, the same for every channel: the line
    delays (SIZE and MOD gliding, the LFOs sweeping), the in-loop diffuser
    delays and coefficient, and the shimmer blend. The line and diffuser
    delays are in the lanes of every channel a tank value holds.
*/
template <typename LanesType>
struct ReverbEngine::ReadInputs
{
    using Eight = typename LanesType::Eight;

    ReadInputs (double rate, float loopDiffusion) noexcept
        : loopCoefficient (loopDiffusion)
        , msToSamples ((float)rate / 1000.0f)
        , lineMsPerSize (Eight::load (EngineTables::lineMsPerSize.data()))
        , lineOffsetMs (Eight::load (EngineTables::lineOffsetMs.data()))
        , loopDiffuserDelays (msToSamples *
                              LanesType::loadRepeated (EngineTables::loopDiffuserDelayMs.data()))
    {
    }

    float freeze = 0.0f;
    float excursion = 0.0f; // the LFOs' depth in samples
    Eight lineCentres;      // the line delays the LFOs sweep around, in samples
    float shimmerAmount = 0.0f;
    float shimmerAngleAmount = -1.0f; // the amount shimmerCos and shimmerSin were taken for
    float shimmerCos = 1.0f;
    float shimmerSin = 0.0f;
    float loopCoefficient;
    float msToSamples;
    Eight lineMsPerSize, lineOffsetMs;
    LanesType lineDelays;
    LanesType loopDiffuserDelays;
};

/** What one sample's tank writes need, the same for every channel: the
    freeze amount, the loop gain and the drive's constants.
*/
template <typename LanesType>
struct ReverbEngine::WriteInputs
{
    explicit WriteInputs (const LoopSaturator& drive) noexcept
        : saturation (drive.sampleConstants<LanesType>()) // brought up to date after every tick
    {
    }

    float freeze = 0.0f;
    float loopGain = 0.0f;
    float outputGain = 0.0f;
    LoopSaturator::SampleConstants<LanesType> saturation;
};

/** The lane values of a group of channels' tanks, each value holding
    LanesType::numChannels channels.
*/
template <typename LanesType, int numTanks>
struct ReverbEngine::TankLanes
{
    LanesType tank[(size_t)numTanks];

    forcedinline LanesType& operator[] (int t) noexcept { return tank[(size_t)t]; }
    forcedinline const LanesType& operator[] (int t) const noexcept { return tank[(size_t)t]; }
};

/** A group of channels' tank step between the reads and the writes: the
    Hadamard mix of each channel's lines, and its wet sample.
*/
template <typename LanesType, int numTanks>
struct ReverbEngine::TankHalfway
{
    TankLanes<LanesType, numTanks> mixed;
    float wets[(size_t)(numTanks * LanesType::numChannels)];
};

/** The frames a stereo pair's line and loop diffuser reads took last, for the next sample's reads. */
template <typename LanesType>
struct ReverbEngine::LineTaps
{
    FdnDelayLines::CubicTaps<LanesType> tank[2 / LanesType::numChannels];
    AllpassDiffuserBank::LinearTaps<LanesType> diffusers[2 / LanesType::numChannels];
};

/** One stretch of a block (at most scratchLength samples): where it starts,
    how long it is, whether the input stages ran ahead, and the per-sample
    values kept for the mix.
*/
struct ReverbEngine::Stretch
{
    int start = 0, length = 0;
    bool inputStagesAhead = false;
    // Glides that stand still step once, on the first sample: MOD (which
    // the randomizers move most), and all the others.
    bool modDepthStill = false, glidesStill = false;
    // The shimmer heads stay out of the loop all through: they move on once, after it.
    bool shimmerOut = false;
    float inputCoefficient = 0.0f;
    float loopCoefficient = 0.0f;

    // Per sample, for the mix after the stretch: MIX, the output gain and the freeze amount.
    float mix[scratchLength], outputGain[scratchLength], freeze[scratchLength];
};

template <typename LanesType>
void runEngineSamples (ReverbEngine& engine, float* const* channels, int numChannels, int numInputChannels,
                       int numSamples) noexcept
{
    engine.runSamples<LanesType> (channels, numChannels, numInputChannels, numSamples);
}

template <typename PairLanesType>
void ReverbEngine::runSamples (float* const* channels, int numChannels, int numInputChannels,
                               int numSamples) noexcept
{
    using L = typename PairLanesType::Eight;
    const auto diffusion = diffusionCoefficients (lastSettings.diffusion);

    Stretch stretch;
    stretch.inputCoefficient = diffusion.input;
    stretch.loopCoefficient = diffusion.loop;

    for (int start = 0; start < numSamples; start += scratchLength)
    {
        stretch.start = start;
        stretch.length = std::min (scratchLength, numSamples - start);
        runInputStages<L> (stretch, channels, numChannels, numInputChannels);
        saturator.glideAhead<L> (stretch.length);
        stretch.modDepthStill = glideStandsStill (smoothedModDepth, lastSettings.modDepthMs);
        stretch.glidesStill = glidesStandStill();
        stretch.shimmerOut =
            stretch.glidesStill && !shimmerInLoop (shimmerAmountAt (freezeGain.getTargetValue()));

        if (numChannels == 2 && linesReachPastNextWrite())
            runStereoTanksOverlapped<PairLanesType> (stretch);
        else
            runTanksSampleBySample<L> (stretch, numChannels);

        if (stretch.shimmerOut)
            shimmerHeads.skip<L> (stretch.length);

        mixStretch<L> (stretch, channels, numChannels);
    }
}

template <typename LanesType>
forcedinline void ReverbEngine::runInputStages (Stretch& stretch, float* const* channels, int numChannels,
                                                int numInputChannels) noexcept
{
    using L = LanesType;
    const int length = stretch.length;

    // Channels go in pairs; an odd count gets a silent partner. The dry taps
    // are the inputs themselves, before the pre-delay. The pre-delay never
    // hears the tank, so it runs ahead over the stretch.
    const int numPaired = (numChannels + 1) / 2 * 2;
    float* const* reversed = reversedRows.data();

    for (int k = 0; k < numPaired; ++k)
        fillFromInput<L> (k < numChannels ? channels[k < numInputChannels ? k : 0] + stretch.start : nullptr,
                          dryRows[(size_t)k], reversed[k], length);

    preDelay.processStretch<L> (reversed, numPaired, length);

    // Reverse and input diffusion hear the tank only through the freeze
    // lock: at rest unfrozen (and without a -0 for the lock to sign) they
    // run ahead too, where the diffusers reach back further than the stretch.
    // Otherwise they run sample by sample with the tank.
    stretch.inputStagesAhead = !freezeGain.isSmoothing() && freezeGain.getTargetValue() == 0.0f &&
                               inputDiffusers.canRunStretch (length) &&
                               !holdsNegativeZero<L> (reversed, numPaired, length);

    if (stretch.inputStagesAhead)
    {
        reverser.processStretch<L> (reversed, numPaired, length);

        for (int k = 0; k < numChannels; ++k)
            inputDiffusers.processStretch<L> (k, reversed[k], diffusedRows[(size_t)k], length,
                                              stretch.inputCoefficient);

        inputDiffusers.advance (length);
    }
}

template <typename LanesType>
forcedinline void ReverbEngine::runStereoTanksOverlapped (Stretch& stretch) noexcept
{
    // A sample's drive is one long chain of dependent steps. Cut in two, each
    // half runs beside other samples' work: while a sample's drive ends and
    // its lines are written, the next sample passes the dampers and the
    // saturator, and the one after that is read. A prologue starts the first
    // two samples. The two tanks are one value of sixteen lanes or two of eight.
    using Eight = typename LanesType::Eight;
    constexpr int numTanks = 2 / LanesType::numChannels;
    ReadInputs<LanesType> reads (sampleRate, stretch.loopCoefficient);
    WriteInputs<LanesType> writes (saturator);
    TankHalfway<LanesType, numTanks> halves[3];
    TankHalfway<LanesType, numTanks>* current = &halves[0];
    TankHalfway<LanesType, numTanks>* next = &halves[1];
    TankHalfway<LanesType, numTanks>* afterNext = &halves[2];
    TankLanes<LanesType, numTanks> saturated; // the sample whose lines are written next
    LineTaps<LanesType> lineTaps;
    const int length = stretch.length;

    readSample (stretch, 0, reads, *current, lineTaps);

    if (length > 1)
        readSample (stretch, 1, reads, *next, lineTaps);

    saturateSample (stretch, 0, writes, *current, saturated);

    const auto moveOn = [&]
    {
        fdnLines.advance();
        advanceInputStages<Eight> (stretch);
        std::swap (current, next);
        std::swap (next, afterNext);
    };
    int i = 0;

    for (; i + 2 < length; ++i)
    {
        // The three samples' stages alternate, so that each stays within
        // reach of the others in the processor's window of instructions.
        TankLanes<LanesType, numTanks> lineOut, driven;
        startReads (stretch, i + 2, reads, lineOut, lineTaps);
        finishDrive (stretch, i, writes, saturated, driven);
        const float freeze = writes.freeze; // sample i's, before the next sample's write inputs
        const float loopGain = writes.loopGain;
        saturateSample (stretch, i + 1, writes, *next, saturated);
        endReads (stretch, reads, lineOut, *afterNext, lineTaps);
        writeLines (0, *current, driven, i, freeze, loopGain);
        moveOn();
    }

    // The last two samples, with nothing more to read.
    for (; i < length; ++i)
    {
        TankLanes<LanesType, numTanks> driven;
        finishDrive (stretch, i, writes, saturated, driven);
        writeLines (0, *current, driven, i, writes.freeze, writes.loopGain);

        if (i + 1 < length)
            saturateSample (stretch, i + 1, writes, *next, saturated);

        moveOn();
    }
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::readSample (Stretch& stretch, int i, ReadInputs<LanesType>& reads,
                                            TankHalfway<LanesType, numTanks>& out,
                                            LineTaps<LanesType>& taps) noexcept
{
    TankLanes<LanesType, numTanks> lineOut;
    startReads (stretch, i, reads, lineOut, taps);
    endReads (stretch, reads, lineOut, out, taps);
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::startReads (Stretch& stretch, int i, ReadInputs<LanesType>& reads,
                                            TankLanes<LanesType, numTanks>& lineOut,
                                            LineTaps<LanesType>& taps) noexcept
{
    // The lines' next write is sample i - 2's, or at the start of a stretch its first sample's.
    nextReadInputs (reads, stretch, i);
    readLines (0, std::min (i, 2), reads, lineOut, &taps);
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::endReads (const Stretch& stretch, const ReadInputs<LanesType>& reads,
                                          TankLanes<LanesType, numTanks>& lineOut,
                                          TankHalfway<LanesType, numTanks>& out,
                                          LineTaps<LanesType>& taps) noexcept
{
    passShimmerHeads (0, reads, lineOut);
    diffuseAndMix (0, reads, lineOut, out, &taps);
    advanceReads<typename LanesType::Eight> (stretch);
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::finishDrive (const Stretch& stretch, int i,
                                             const WriteInputs<LanesType>& writes,
                                             const TankLanes<LanesType, numTanks>& saturated,
                                             TankLanes<LanesType, numTanks>& driven) noexcept
{
    inputStagesOfSample<typename LanesType::Eight> (stretch, 0, i);
    driven = saturated;
    drive<DriveHalf::sagAndTone> (0, writes, driven);
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::saturateSample (Stretch& stretch, int i, WriteInputs<LanesType>& writes,
                                                const TankHalfway<LanesType, numTanks>& halfway,
                                                TankLanes<LanesType, numTanks>& saturated) noexcept
{
    nextWriteInputs (writes, stretch, i);
    damp (0, halfway, saturated);
    drive<DriveHalf::saturation> (0, writes, saturated);
}

template <typename LanesType>
forcedinline void ReverbEngine::runTanksSampleBySample (Stretch& stretch, int numChannels) noexcept
{
    ReadInputs<LanesType> reads (sampleRate, stretch.loopCoefficient);
    WriteInputs<LanesType> writes (saturator);

    for (int i = 0; i < stretch.length; ++i)
    {
        nextReadInputs (reads, stretch, i);
        nextWriteInputs (writes, stretch, i);

        for (int even = 0; even < numChannels; even += 2)
        {
            inputStagesOfSample<LanesType> (stretch, even, i);

            if (even + 1 < numChannels)
                stepTanks<LanesType, 2> (even, i, reads, writes);
            else
                stepTanks<LanesType, 1> (even, i, reads, writes);
        }

        advanceReads<LanesType> (stretch);
        fdnLines.advance();
        advanceInputStages<LanesType> (stretch);
    }
}

template <typename LanesType>
forcedinline void ReverbEngine::inputStagesOfSample (const Stretch& stretch, int even, int i) noexcept
{
    if (!stretch.inputStagesAhead)
        lockReverseAndDiffuse<LanesType> (even, i, stretch.freeze[i], stretch.inputCoefficient);
}

template <typename LanesType>
forcedinline void ReverbEngine::advanceInputStages (const Stretch& stretch) noexcept
{
    if (!stretch.inputStagesAhead)
    {
        reverser.advance();
        inputDiffusers.advance();
    }
}

template <typename LanesType>
forcedinline void ReverbEngine::mixStretch (const Stretch& stretch, float* const* channels,
                                            int numChannels) noexcept
{
    using L = LanesType;

    // Dry and wet mixed, and the output gain. While frozen the wet part is
    // the reverse stage's output of the recirculated wet signal.
    for (int k = 0; k < numChannels; ++k)
    {
        const float* dry = dryRows[(size_t)k];
        const float* wet = diffusedRows[(size_t)k];
        const float* frozenWet = reversedRows[(size_t)k];
        float* out = channels[k] + stretch.start;
        const auto mixSample = [&] (auto index, auto load)
        {
            // The mix law's gains.
            const auto m = load (stretch.mix + index);
            const auto dryGain = (1.0f - m) * (1.0f + EngineTables::mixLawLift * m);
            const auto wetGain = m * (1.0f + EngineTables::mixLawLift * (1.0f - m));
            const auto f = load (stretch.freeze + index);
            return load (stretch.outputGain + index) *
                   (dryGain * load (dry + index) +
                    wetGain * ((1.0f - f) * load (wet + index) + f * load (frozenWet + index)));
        };
        int i = 0;

        for (; i + L::size <= stretch.length; i += L::size)
            mixSample (i, [] (const float* at) { return L::load (at); }).store (out + i);

        for (; i < stretch.length; ++i)
            out[i] = mixSample (i, [] (const float* at) { return *at; });
    }
}

template <typename LanesType>
forcedinline void ReverbEngine::nextReadInputs (ReadInputs<LanesType>& in, Stretch& stretch, int i) noexcept
{
    if (i == 0 || !stretch.modDepthStill)
    {
        smoothedModDepth = glided (smoothedModDepth, lastSettings.modDepthMs);
        in.excursion = smoothedModDepth / 1000.0f * (float)sampleRate;
    }

    if (i == 0 || !stretch.glidesStill)
        glideReadInputs (in);

    stretch.freeze[i] = in.freeze;
    const auto excursions = lineLfos.next<typename LanesType::Eight>();
    in.lineDelays = LanesType::fromEight (excursions * in.excursion + in.lineCentres);
}

template <typename LanesType>
forcedinline void ReverbEngine::glideReadInputs (ReadInputs<LanesType>& in) noexcept
{
    smoothedSize = glided (smoothedSize, lastSettings.size);
    in.lineCentres = in.msToSamples * (smoothedSize * in.lineMsPerSize + in.lineOffsetMs);

    in.freeze = freezeGain.getNextValue();
    in.shimmerAmount = shimmerAmountAt (in.freeze);

    // The blend's angle only matters while the heads are in the loop, and
    // changes only while the shimmer amount moves.
    if (shimmerInLoop (in.shimmerAmount) && in.shimmerAmount != in.shimmerAngleAmount)
    {
        const auto blend = fastSinCos (EngineTables::shimmerAnglePerAmount * in.shimmerAmount);
        in.shimmerCos = blend.cosine;
        in.shimmerSin = blend.sine;
        in.shimmerAngleAmount = in.shimmerAmount;
    }
}

template <typename LanesType>
forcedinline void ReverbEngine::nextWriteInputs (WriteInputs<LanesType>& in, Stretch& stretch, int i) noexcept
{
    if (i == 0 || !stretch.glidesStill)
    {
        smoothedMix = glided (smoothedMix, lastSettings.mix);
        smoothedDecay = glided (smoothedDecay, lastSettings.decay);
        in.outputGain = outputGain.getNextValue();
    }

    saturator.updateSampleConstants (in.saturation, saturator.tickAhead());

    const float f = stretch.freeze[i];
    in.freeze = f;
    in.loopGain = std::min (smoothedDecay * (f + (1.0f - f) * saturator.getLoopGainFactor()),
                            EngineTables::maxLoopGain);

    stretch.mix[i] = smoothedMix;
    stretch.outputGain[i] = in.outputGain;
}

template <typename LanesType>
forcedinline void ReverbEngine::lockReverseAndDiffuse (int even, int i, float freeze,
                                                       float inputCoefficient) noexcept
{
    float* reversedPair[2]{reversedRows[(size_t)even] + i, reversedRows[(size_t)even + 1] + i};
    float* diffusedPair[2]{diffusedRows[(size_t)even] + i, diffusedRows[(size_t)even + 1] + i};

    // Freeze: the last wet sample replaces the input.
    for (int c = 0; c < 2; ++c)
        *reversedPair[c] = freeze * lastWet[c] + (1.0f - freeze) * *reversedPair[c];

    reverser.processPair<LanesType> (even / 2, *reversedPair[0], *reversedPair[1]);

    for (int c = 0; c < 2; ++c)
        *diffusedPair[c] = *reversedPair[c];

    inputDiffusers.processPair<LanesType> (even / 2, *diffusedPair[0], *diffusedPair[1], inputCoefficient);
}

// The tank step in stages, each for every channel of a group before the
// next stage, so the channels' independent work stands side by side for
// the processor.

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::readLines (int firstChannel, int framesAhead, const ReadInputs<LanesType>& in,
                                           TankLanes<LanesType, numTanks>& lineOut,
                                           LineTaps<LanesType>* taps) const noexcept
{
    for (int t = 0; t < numTanks; ++t)
    {
        const int channel = firstChannel + t * LanesType::numChannels;
        const auto readDelays = in.lineDelays + LanesType::load (tape.getLineOffsetSamples (channel));
        lineOut[t] = taps != nullptr
                         ? fdnLines.readCubicFollowing (channel, readDelays, framesAhead, taps->tank[t])
                         : fdnLines.readCubic (channel, readDelays, framesAhead);
    }
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::passShimmerHeads (int firstChannel, const ReadInputs<LanesType>& in,
                                                  TankLanes<LanesType, numTanks>& lineOut) noexcept
{
    if (shimmerInLoop (in.shimmerAmount))
        for (int t = 0; t < numTanks; ++t)
            lineOut[t] =
                in.shimmerCos * lineOut[t] +
                in.shimmerSin * shimmerHeads.process (firstChannel + t * LanesType::numChannels, lineOut[t]);
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::diffuseAndMix (int firstChannel, const ReadInputs<LanesType>& in,
                                               const TankLanes<LanesType, numTanks>& lineOut,
                                               TankHalfway<LanesType, numTanks>& out,
                                               LineTaps<LanesType>* taps) noexcept
{
    for (int t = 0; t < numTanks; ++t)
    {
        const int channel = firstChannel + t * LanesType::numChannels;
        const auto diffuserDelays =
            in.loopDiffuserDelays + LanesType::load (tape.getDiffuserOffsetSamples (channel));
        const auto d = loopDiffusers.process (channel, lineOut[t], diffuserDelays, in.loopCoefficient,
                                              taps != nullptr ? &taps->diffusers[t] : nullptr);
        out.mixed[t] = hadamardMix (d);
        const auto wet = wetTaps (d);

        for (int c = 0; c < LanesType::numChannels; ++c)
            out.wets[t * LanesType::numChannels + c] = wet[8 * c + ((channel + c) & 1)];
    }
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::damp (int firstChannel, const TankHalfway<LanesType, numTanks>& halfway,
                                      TankLanes<LanesType, numTanks>& damped) noexcept
{
    for (int t = 0; t < numTanks; ++t)
        damped[t] = dampers.process (firstChannel + t * LanesType::numChannels, halfway.mixed[t]);
}

template <ReverbEngine::DriveHalf half, typename LanesType, int numTanks>
forcedinline void ReverbEngine::drive (int firstChannel, const WriteInputs<LanesType>& in,
                                       TankLanes<LanesType, numTanks>& signal) noexcept
{
    for (int t = 0; t < numTanks; ++t)
    {
        const int channel = firstChannel + t * LanesType::numChannels;

        if constexpr (half == DriveHalf::saturation)
            signal[t] = saturator.saturate (channel, signal[t], in.saturation);
        else if constexpr (half == DriveHalf::sagAndTone)
            signal[t] = saturator.sagAndTone (channel, signal[t], in.saturation);
        else
            signal[t] = saturator.process (channel, signal[t], in.saturation);
    }
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::writeLines (int firstChannel, const TankHalfway<LanesType, numTanks>& halfway,
                                            const TankLanes<LanesType, numTanks>& driven, int i, float freeze,
                                            float loopGain) noexcept
{
    // Unfrozen: damped, driven and scaled by the loop gain, plus the input.
    // Frozen: the undamped mix, soft-clipped, and no input. The wet sample
    // takes the place of the diffused one it came from.
    const float drivenGain = (1.0f - freeze) * loopGain;

    for (int t = 0; t < numTanks; ++t)
    {
        const int firstOfTank = firstChannel + t * LanesType::numChannels;
        float injections[LanesType::numChannels];

        for (int c = 0; c < LanesType::numChannels; ++c)
            injections[c] =
                (1.0f - freeze) * diffusedRows[(size_t)(firstOfTank + c)][i] * EngineTables::invSqrt8;

        const auto& mixed = halfway.mixed[t];
        const auto frozen = freeze == 0.0f ? zeroWithSignOf (mixed) : freeze * softClipFrozen (mixed);
        fdnLines.write (firstOfTank, drivenGain * driven[t] + frozen + LanesType::ofChannels (injections));

        for (int c = 0; c < LanesType::numChannels; ++c)
        {
            const int channel = firstOfTank + c;
            diffusedRows[(size_t)channel][i] = lastWet[channel & 1] =
                halfway.wets[t * LanesType::numChannels + c];
        }
    }
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::readTanks (int firstChannel, int framesAhead, const ReadInputs<LanesType>& in,
                                           TankHalfway<LanesType, numTanks>& out,
                                           LineTaps<LanesType>* taps) noexcept
{
    TankLanes<LanesType, numTanks> lineOut;
    readLines (firstChannel, framesAhead, in, lineOut, taps);
    passShimmerHeads (firstChannel, in, lineOut);
    diffuseAndMix (firstChannel, in, lineOut, out, taps);
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::writeTanks (int firstChannel, const TankHalfway<LanesType, numTanks>& halfway,
                                            int i, const WriteInputs<LanesType>& in) noexcept
{
    TankLanes<LanesType, numTanks> driven;
    damp (firstChannel, halfway, driven);
    drive<DriveHalf::both> (firstChannel, in, driven);
    writeLines (firstChannel, halfway, driven, i, in.freeze, in.loopGain);
}

template <typename LanesType, int numTanks>
forcedinline void ReverbEngine::stepTanks (int firstChannel, int i, const ReadInputs<LanesType>& reads,
                                           const WriteInputs<LanesType>& writes) noexcept
{
    TankHalfway<LanesType, numTanks> halfway;
    LineTaps<LanesType>* noTaps = nullptr;
    readTanks (firstChannel, 0, reads, halfway, noTaps);
    writeTanks (firstChannel, halfway, i, writes);
}

template <typename LanesType>
forcedinline void ReverbEngine::advanceReads (const Stretch& stretch) noexcept
{
    tape.tick<LanesType>();
    loopDiffusers.advance();

    if (!stretch.shimmerOut)
        shimmerHeads.advance<LanesType>();
}
