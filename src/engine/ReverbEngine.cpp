// SPDX-License-Identifier: GPL-3.0-or-later
// The reverb engine: what is prepared and what the stages are handed once per
// block. The order in which they run for every sample and channel is the
// sample loop's (EngineKernel.h).

#include "ReverbEngine.h"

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

//==============================================================================
void ReverbEngine::prepare (double newSampleRate, int numChannels, const EngineSettings& initial,
                            engine_kernels::Kernel sampleLoop)
{
    sampleRate = newSampleRate;
    numPreparedChannels = std::max (2, numChannels);
    lastSettings = initial;
    kernel = sampleLoop != nullptr ? sampleLoop : engine_kernels::fastestKernel();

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
    kernel (*this, channels, numChannels, numInputChannels, numSamples);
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
    return shortestMs * (float)sampleRate / 1000.0f >= 5.0f;
}
