// SPDX-License-Identifier: GPL-3.0-or-later
// The reverb engine: what is prepared and what the stages are handed once per
// block. The order in which they run for every sample and channel is the
// sample loop's (EngineKernel.h).

#include "ReverbEngine.h"
#include "EngineRest.h"

#include <vector>

namespace
{
int samplesForSeconds (double seconds, double sampleRate)
{
    return std::max (0, (int)(seconds * sampleRate));
}

/** Frames the tank's lines hold: every read any setting can make, plus the cubic's reach. */
int lineLengthFor (double sampleRate)
{
    if (sampleRate <= 0.0)
        return 0;

    return (int)std::ceil (ReverbEngine::longestLineReadMs / 1000.0 * sampleRate) + 4;
}
} // namespace

engine_kernels::Kernel engine_kernels::fastestKernel() noexcept
{
    for (auto* candidate : {avx512Kernel(), avx2Kernel()})
        if (candidate != nullptr)
            return candidate;

    return genericKernel();
}

engine_kernels::RestKernel engine_kernels::fastestRestKernel() noexcept
{
    if (auto* avx2 = avx2RestKernel())
        return avx2;

    return &skipEngineLaneStages<Lanes>;
}

//==============================================================================
void ReverbEngine::prepare (double newSampleRate, int numChannels, const EngineSettings& initial,
                            engine_kernels::Kernel sampleLoop)
{
    sampleRate = newSampleRate;
    numPreparedChannels = std::max (2, numChannels);
    lastSettings = initial;
    kernel = sampleLoop != nullptr ? sampleLoop : engine_kernels::fastestKernel();
    restKernel = kernel == engine_kernels::genericKernel() ? &skipEngineLaneStages<Lanes>
                                                           : engine_kernels::fastestRestKernel();

    const int numPaired = (numPreparedChannels + 1) / 2 * 2;
    scratch.assign ((size_t)(3 * numPaired * scratchLength), 0.0f);
    dryRows.resize ((size_t)numPaired);
    reversedRows.resize ((size_t)numPaired);
    diffusedRows.resize ((size_t)numPaired);

    for (size_t k = 0; k < (size_t)numPaired; ++k)
    {
        dryRows[k] = scratch.data() + k * scratchLength;
        reversedRows[k] = scratch.data() + ((size_t)numPaired + k) * scratchLength;
        diffusedRows[k] = scratch.data() + (2 * (size_t)numPaired + k) * scratchLength;
    }

    reset();
}

void ReverbEngine::reset()
{
    using namespace EngineTables;
    const int numChannels = numPreparedChannels;

    fdnLines.prepare (lineLengthFor (sampleRate), numChannels);
    lineLfos.prepare (sampleRate, lineLfoRatesHz.data());
    dampers.prepare (sampleRate, numChannels);
    loopDiffusers.prepare (samplesForSeconds (diffuserMemorySeconds, sampleRate), numChannels);

    shimmerHeads.prepare (sampleRate, numChannels, shimmerInitialPhase.data(), shimmerWindowMs.data(),
                          shimmerSeeds.data());

    inputDiffusers.prepare (samplesForSeconds (diffuserMemorySeconds, sampleRate), numChannels);

    // The input diffusers' delays are fixed: in samples at the prepared rate.
    float inputDiffuserDelays[2][numInputDiffusers];

    for (size_t row = 0; row < 2; ++row)
        for (size_t j = 0; j < (size_t)numInputDiffusers; ++j)
            inputDiffuserDelays[row][j] = inputDiffuserDelayMs[row][j] / 1000.0f * (float)sampleRate;

    inputDiffusers.setDelays (inputDiffuserDelays);

    preDelay.prepare (sampleRate, maxPreDelayMs, numChannels);
    saturator.prepare (sampleRate);
    tape.prepare (sampleRate);
    reverser.prepare (sampleRate, numChannels);

    // The smoothers and glides start where the settings are.
    const auto& settings = lastSettings;
    smoothedSize = settings.size;
    smoothedModDepth = settings.modDepthMs;
    smoothedMix = settings.mix;
    smoothedDecay = settings.decay;
    paramSmoothingCoeff = onePoleTimeConstantCoeff (parameterSmoothingSeconds, (float)sampleRate);
    lastWet[0] = lastWet[1] = 0.0f;

    preDelay.setTarget (settings.preDelayMs, true);
    saturator.setDrive (settings.feedback, true);
    tape.setAmount (settings.warp, true);
    reverser.setWindowFromSize (settings.size, true);
    reverser.setActive (settings.reverse, true);

    outputGain.reset (sampleRate, outputGainRampSeconds);
    outputGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (settings.outputGainDb));
    freezeGain.reset (sampleRate, freezeRampSeconds);
    freezeGain.setCurrentAndTargetValue (settings.freeze ? 1.0f : 0.0f);

    resting = false;
    restedSamples = 0;
    quietCounter.reset();
}

void ReverbEngine::applyBlockSettings (const EngineSettings& settings) noexcept
{
    lastSettings = settings;
    preDelay.setTarget (settings.preDelayMs, false);
    saturator.setDrive (settings.feedback, false);
    tape.setAmount (settings.warp, false);
    reverser.setActive (settings.reverse, false);
    reverser.setWindowFromSize (settings.size, false);
    outputGain.setTargetValue (juce::Decibels::decibelsToGain (settings.outputGainDb));
    freezeGain.setTargetValue (settings.freeze ? 1.0f : 0.0f);

    for (int i = 0; i < numLines; ++i)
    {
        const auto line = (size_t)i;
        const float spread = EngineTables::dampingSpread[line];
        dampers.setCutoffs (i, settings.lowCutHz * spread, settings.highCutHz * spread);
        shimmerHeads.setSemitones (i, settings.shimmerPitchSemitones +
                                          EngineTables::shimmerDetuneSemitones[line]);
    }
}

void ReverbEngine::process (float* const* channels, int numChannels, int numInputChannels, int numSamples,
                            const EngineSettings& settings) noexcept
{
    jassert (numChannels <= numPreparedChannels);
    applyBlockSettings (settings);
    const bool inputSilent = inputIsSilent (channels, numChannels, numInputChannels, numSamples);
    const auto conditions = restConditionsNow (inputSilent);

    if (inputSilent && restingAllowed && mayRest (conditions))
    {
        rest (channels, numChannels, numSamples);
        return;
    }

    kernel (*this, channels, numChannels, numInputChannels, numSamples);
    watchTank (conditions, inputSilent && outputBelowFloor (channels, numChannels, numSamples), numSamples);
}

//==============================================================================
ReverbEngine::RestConditions ReverbEngine::restConditionsNow (bool inputSilent) noexcept
{
    const auto& settings = lastSettings;
    RestConditions conditions;
    conditions.shimmerOn = settings.shimmerMix > EngineTables::shimmerThreshold;
    conditions.reverseOn = settings.reverse || reverser.isPlaying();
    conditions.freezeOn = settings.freeze || freezeGain.isSmoothing() || freezeGain.getCurrentValue() != 0.0f;
    conditions.frozen = settings.freeze && !freezeGain.isSmoothing() && freezeGain.getCurrentValue() == 1.0f;
    conditions.decay = settings.decay;
    conditions.feedback = settings.feedback;
    conditions.shimmerMix = settings.shimmerMix;
    conditions.shimmerPitch = settings.shimmerPitchSemitones;

    // Whether the loop decays only matters on silence, and is only worked out
    // for an unfrozen loop without shimmer whose drive stands still (the bound
    // holds for that). DECAY is taken where it glides to if that is higher.
    if (!inputSilent || conditions.freezeOn || conditions.shimmerOn || saturator.driveGlides())
        return conditions;

    const float decay = std::max (smoothedDecay, settings.decay);
    const float drive = saturator.getDrive();

    if (decay != loopGainDecay || drive != loopGainDrive)
    {
        loopGainDecay = decay;
        loopGainDrive = drive;
        loopGainBound = tank_rest::smallSignalLoopGain (decay, drive, (float)sampleRate);
    }

    conditions.loopDecays = loopGainBound < 1.0f;
    return conditions;
}

bool ReverbEngine::inputIsSilent (const float* const* channels, int numChannels, int numInputChannels,
                                  int numSamples) noexcept
{
    // Channels without input of their own take channel 0's.
    const int numInputs = std::max (1, std::min (numChannels, numInputChannels));
    constexpr uint32_t magnitudeBits = 0x7fffffffu, infinityBits = 0x7f800000u;

    for (int k = 0; k < std::min (numInputs, numChannels); ++k)
    {
        // Digital silence has no bits set but the signs; a largest magnitude
        // between 0 and infinity is heard. Only infinities or NaNs, which
        // enter as silence, need a closer look.
        const uint32_t largest = largestMagnitudeBits (channels[k], numSamples);

        if (largest == 0)
            continue;

        if (largest < infinityBits)
            return false;

        // A sample is heard if its magnitude is neither 0 nor infinite nor NaN.
        uint32_t heard = 0;

        for (int i = 0; i < numSamples; ++i)
            heard |= ((uint32_t)bitsOf (channels[k][i]) & magnitudeBits) - 1u < infinityBits - 1u;

        if (heard != 0)
            return false;
    }

    return true;
}

bool ReverbEngine::outputBelowFloor (const float* const* channels, int numChannels, int numSamples) noexcept
{
    // Magnitudes are ordered as their bits are: one scan for the largest
    // finds whether any lies above the floor (a NaN does).
    const auto floorBits = (uint32_t)bitsOf (tank_rest::outputFloor);

    for (int k = 0; k < numChannels; ++k)
        if (largestMagnitudeBits (channels[k], numSamples) > floorBits)
            return false;

    return true;
}

int ReverbEngine::quietSamplesNeeded (const RestConditions& conditions) const noexcept
{
    // Everything the lines (the longest memory in the loop) and, where it
    // plays, the reverse memory hold must have been written in the quiet.
    const int lines = lineLengthFor (sampleRate);
    return conditions.reverseOn ? std::max (lines, reverser.getMemoryLength()) : lines;
}

bool ReverbEngine::mayRest (const RestConditions& now) noexcept
{
    if (resting)
    {
        // A switch that lets the tank hear other memories wakes it; so does a
        // loop that could raise the decaying floor's residue, and any change
        // to a loop that rests on the rounding's residue.
        resting = now.sameSwitches (restingConditions) &&
                  (restingConditions.loopDecays ? now.loopDecays : now.sameLoop (restingConditions));
    }
    else if (now.sameSwitches (watchedConditions) && (now.loopDecays || now.sameLoop (watchedConditions)))
    {
        const int quiet =
            now.loopDecays ? quietCounter.samplesBelowFloor() : quietCounter.samplesBelowResidue();
        resting = quiet >= quietSamplesNeeded (now);
        restingConditions = now;
        restedSamples = 0;
    }

    return resting;
}

void ReverbEngine::watchTank (const RestConditions& now, bool quietBlock, int numSamples) noexcept
{
    resting = false;

    if (!quietBlock || !now.sameSwitches (watchedConditions))
    {
        quietCounter.reset();
        watchedConditions = now;
        return;
    }

    if (!now.sameLoop (watchedConditions))
    {
        quietCounter.resetResidue();
        watchedConditions = now;
    }

    // The memories whose every frame the tank's silent input writes; the
    // shimmer heads' and the reverse memory only count while heard. A value
    // above the decaying floor stops the look: the block is not quiet,
    // however loud the rest.
    float peak = fdnLines.peakOfLatestWrites (numSamples);
    const auto quietSoFar = [&peak] { return peak <= tank_rest::decayingFloor; };

    if (quietSoFar())
        peak = std::max (peak, loopDiffusers.peakOfLatestWrites (numSamples));

    if (quietSoFar())
        peak = std::max (peak, inputDiffusers.peakOfLatestWrites (numSamples));

    if (now.shimmerOn && quietSoFar())
        peak = std::max (peak, shimmerHeads.peakOfLatestWrites (numSamples));

    if (now.reverseOn && quietSoFar())
        peak = std::max (peak, reverser.peakOfLatestWrites (numSamples));

    quietCounter.addSilentBlock (numSamples, peak);
}

void ReverbEngine::rest (float* const* channels, int numChannels, int numSamples) noexcept
{
    freezeGain.skip (numSamples);
    outputGain.skip (numSamples);
    restKernel (*this, numSamples);
    loopDiffusers.skip (numSamples);
    fdnLines.skip (numSamples);
    preDelay.skipSilence (numSamples);
    reverser.skipSilence (numSamples, restedSamples >= reverser.getMemoryLength());
    inputDiffusers.skip (numSamples);
    restedSamples = std::min (restedSamples + numSamples, 1 << 30);

    // The dry path of silence, whatever the gains.
    for (int k = 0; k < numChannels; ++k)
        juce::FloatVectorOperations::clear (channels[k], numSamples);
}

bool ReverbEngine::glidesStandStill() const noexcept
{
    const auto& settings = lastSettings;
    return glideStandsStill (smoothedSize, settings.size) && glideStandsStill (smoothedMix, settings.mix) &&
           glideStandsStill (smoothedDecay, settings.decay) && !freezeGain.isSmoothing() &&
           !outputGain.isSmoothing();
}

bool ReverbEngine::linesReachPastNextWrite() const noexcept
{
    // Line 0 is the shortest. Its shortest read over the stretch: SIZE and MOD
    // glide between their current and target values, the LFO swings the full
    // MOD depth and the tape its deepest offset. A sample's margin covers the
    // glides' and the sine's rounding.
    const float shortestSize = std::min (smoothedSize, lastSettings.size);
    const float deepestModMs = std::max (smoothedModDepth, lastSettings.modDepthMs);
    const float shortestMs = shortestSize * EngineTables::lineMsPerSize[0] + EngineTables::lineOffsetMs[0] -
                             deepestModMs - TapeTransport::maxLineOffsetMs;
    return shortestMs * (float)sampleRate / 1000.0f >= 6.0f;
}
