// The reverb engine's conductor: what is prepared, what the stages are handed
// once per block, and the order in which they run for every sample and channel.

#include "ReverbEngine.h"

#include "VectorDispatch.h"

namespace
{
constexpr int numLines = EngineTables::numLines;

/** Per-block values the sample loop reads. */
struct BlockTargets
{
    float size, modDepthMs, mix, decay, shimmerMix;
    float inputCoefficient;
};

/** Sylvester-ordered Walsh-Hadamard mix as a three-stage butterfly (pairs one,
    two, then four apart), scaled by 1 / sqrt (8) so it keeps the energy.
*/
inline void hadamardMix (const float* in, float* out) noexcept
{
    float a[numLines], b[numLines];

    for (int i = 0; i < numLines; i += 2)
    {
        a[i] = in[i] + in[i + 1];
        a[i + 1] = in[i] - in[i + 1];
    }

    for (int i = 0; i < numLines; i += 4)
    {
        for (int j = i; j < i + 2; ++j)
        {
            b[j] = a[j] + a[j + 2];
            b[j + 2] = a[j] - a[j + 2];
        }
    }

    for (int i = 0; i < 4; ++i)
    {
        out[i] = (b[i] + b[i + 4]) * EngineTables::invSqrt8;
        out[i + 4] = (b[i] - b[i + 4]) * EngineTables::invSqrt8;
    }
}

/** The frozen loop's soft clip: unity up to 0.9, then bending towards 0.995. */
float softClipFrozen (float x) noexcept
{
    using EngineTables::frozenClipHeadroom, EngineTables::frozenClipKnee;
    const float magnitude = std::abs (x);

    if (magnitude <= frozenClipKnee)
        return x;

    const float q = magnitude - frozenClipKnee;
    const float clipped = frozenClipKnee + frozenClipHeadroom * q / (q + frozenClipHeadroom);
    return x >= 0.0f ? clipped : -clipped;
}

/** A non-finite input sample must not reach any memory: it enters as silence. */
float finiteOrSilence (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

int samplesForSeconds (double seconds, double sampleRate)
{
    return std::max (0, (int)(seconds * sampleRate));
}
} // namespace

/** Inputs of one sample's tank step, shared by all channels. */
struct ReverbEngine::TankInputs
{
    float freeze = 0.0f;
    float loopGain = 0.0f;
    float shimmerAmount = 0.0f;
    float shimmerCos = 1.0f;
    float shimmerSin = 0.0f;
    float loopCoefficient = 0.0f;
    float msToSamples = 0.0f;
    float lineDelays[numLines]{};
    float loopDiffuserDelays[numLines]{};
};

//==============================================================================
void ReverbEngine::prepare (double newSampleRate, int numChannels, const EngineSettings& initial)
{
    sampleRate = newSampleRate;
    numPreparedChannels = std::max (2, numChannels);
    lastSettings = initial;
    reset();
}

void ReverbEngine::reset()
{
    using namespace EngineTables;
    const int numChannels = numPreparedChannels;

    for (size_t line = 0; line < (size_t)numLines; ++line)
    {
        fdnLines[line].prepare (samplesForSeconds (lineMemorySeconds, sampleRate), numChannels);
        lineLfos[line].prepare (sampleRate, lineLfoRatesHz[line]);
        dampers[line].prepare (sampleRate, numChannels);
        loopDiffusers[line].prepare (samplesForSeconds (diffuserMemorySeconds, sampleRate), numChannels);
    }

    shimmerHeads.prepare (sampleRate, numChannels, shimmerInitialPhase.data(), shimmerWindowMs.data(),
                          shimmerSeeds.data());

    for (auto& diffuser : inputDiffusers)
        diffuser.prepare (samplesForSeconds (diffuserMemorySeconds, sampleRate), numChannels);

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
        dampers[line].setCutoffs (settings.lowCutHz * spread, settings.highCutHz * spread);
        shimmerHeads.setSemitones (i, settings.shimmerPitchSemitones +
                                          EngineTables::shimmerDetuneSemitones[line]);
    }
}

//==============================================================================
TALVENORISCO_EIGHT_LANES void ReverbEngine::process (float* const* channels, int numChannels,
                                                     int numInputChannels, int numSamples,
                                                     const EngineSettings& settings) noexcept
{
    jassert (numChannels <= numPreparedChannels);
    applyBlockSettings (settings);

    const auto fsb = (float)sampleRate;
    const auto diffusion = diffusionCoefficients (settings.diffusion);
    const BlockTargets targets{settings.size,  settings.modDepthMs, settings.mix,
                               settings.decay, settings.shimmerMix, diffusion.input};

    float inputDiffuserDelays[2][EngineTables::numInputDiffusers];

    for (size_t row = 0; row < 2; ++row)
        for (size_t j = 0; j < (size_t)EngineTables::numInputDiffusers; ++j)
            inputDiffuserDelays[row][j] = EngineTables::inputDiffuserDelayMs[row][j] / 1000.0f * fsb;

    TankInputs tank;
    tank.loopCoefficient = diffusion.loop;
    tank.msToSamples = fsb / 1000.0f;

    for (size_t i = 0; i < (size_t)numLines; ++i)
        tank.loopDiffuserDelays[i] = tank.msToSamples * EngineTables::loopDiffuserDelayMs[i];

    for (int n = 0; n < numSamples; ++n)
    {
        // One four-lane smoother for the controls that glide per sample.
        smoothedSize += (targets.size - smoothedSize) * paramSmoothingCoeff;
        smoothedModDepth += (targets.modDepthMs - smoothedModDepth) * paramSmoothingCoeff;
        smoothedMix += (targets.mix - smoothedMix) * paramSmoothingCoeff;
        smoothedDecay += (targets.decay - smoothedDecay) * paramSmoothingCoeff;

        const float excursion = smoothedModDepth / 1000.0f * fsb;

        saturator.tick();

        const float f = freezeGain.getNextValue();
        tank.freeze = f;
        tank.loopGain = std::min (smoothedDecay * (f + (1.0f - f) * saturator.getLoopGainFactor()),
                                  EngineTables::maxLoopGain);

        const float outGain = outputGain.getNextValue();

        tank.shimmerAmount = (1.0f - f) * targets.shimmerMix;

        // The blend's angle only matters while the heads are in the loop.
        if (tank.shimmerAmount > EngineTables::shimmerThreshold)
        {
            const auto blend = fastSinCos (EngineTables::shimmerAnglePerAmount * tank.shimmerAmount);
            tank.shimmerCos = blend.cosine;
            tank.shimmerSin = blend.sine;
        }

        float excursions[numLines];
        SineLfo::nextEach<numLines> (lineLfos.data(), excursions);

        for (size_t i = 0; i < (size_t)numLines; ++i)
            tank.lineDelays[i] = excursions[i] * excursion +
                                 tank.msToSamples * (smoothedSize * EngineTables::lineMsPerSize[i] +
                                                     EngineTables::lineOffsetMs[i]);

        const float firstInput = numChannels > 0 ? channels[0][n] : 0.0f;

        for (int k = 0; k < numChannels; ++k)
        {
            // The dry tap is the input itself, before the pre-delay.
            const float x = finiteOrSilence (k < numInputChannels ? channels[k][n] : firstInput);
            const float delayed = preDelay.process (k, x);

            // Freeze: the last wet sample replaces the input.
            const float locked = f * lastWet[k & 1] + (1.0f - f) * delayed;
            const float reversed = reverser.process (k, locked);

            const float diffused = AllpassDiffuser::processSeries<EngineTables::numInputDiffusers> (
                inputDiffusers.data(), k, reversed, inputDiffuserDelays[k & 1], targets.inputCoefficient);

            const float wet = processTank (k, diffused, tank);
            lastWet[k & 1] = wet;

            const float m = smoothedMix;
            const float dryGain = (1.0f - m) * (1.0f + EngineTables::mixLawLift * m);
            const float wetGain = m * (1.0f + EngineTables::mixLawLift * (1.0f - m));
            channels[k][n] = outGain * (dryGain * x + wetGain * ((1.0f - f) * wet + f * reversed));
        }

        advance();
    }
}

// The per-line loops below fill eight-wide vectors where the processor has them.
TALVENORISCO_EIGHT_LANES float ReverbEngine::processTank (int channel, float diffusedInput,
                                                          const TankInputs& in) noexcept
{
    const float* lineOffsetsMs = tape.getLineOffsetsMs (channel);
    const float* diffuserOffsetsMs = tape.getDiffuserOffsetsMs (channel);
    float lineOut[numLines], diffused[numLines], mixed[numLines], damped[numLines], driven[numLines];

    float readDelays[numLines], diffuserDelays[numLines];

    for (size_t i = 0; i < (size_t)numLines; ++i)
    {
        readDelays[i] = in.lineDelays[i] + in.msToSamples * lineOffsetsMs[i];
        diffuserDelays[i] = in.loopDiffuserDelays[i] + in.msToSamples * diffuserOffsetsMs[i];
    }

    FdnDelayLine::readCubicEach<numLines> (fdnLines.data(), channel, readDelays, lineOut);

    if (in.shimmerAmount > EngineTables::shimmerThreshold)
    {
        float shifted[numLines];
        shimmerHeads.processLines (channel, lineOut, shifted);

        for (size_t i = 0; i < (size_t)numLines; ++i)
            lineOut[i] = in.shimmerCos * lineOut[i] + in.shimmerSin * shifted[i];
    }

    AllpassDiffuser::processEach<numLines> (loopDiffusers.data(), channel, lineOut, diffuserDelays,
                                            in.loopCoefficient, diffused);
    hadamardMix (diffused, mixed);

    DampingFilter::processEach<numLines> (dampers.data(), channel, mixed, damped);

    saturator.processLines (channel, damped, driven);

    // Unfrozen: damped, driven and scaled by the loop gain, plus the input.
    // Frozen: the undamped mix, soft-clipped, and no input.
    const float f = in.freeze;
    const float drivenGain = (1.0f - f) * in.loopGain;
    const float injection = (1.0f - f) * diffusedInput * EngineTables::invSqrt8;

    float written[numLines];

    for (size_t i = 0; i < (size_t)numLines; ++i)
        written[i] = drivenGain * driven[i] + f * softClipFrozen (mixed[i]) + injection;

    FdnDelayLine::writeEach<numLines> (fdnLines.data(), channel, written);

    // The wet taps take disjoint halves of the diffuser outputs with different signs.
    if ((channel & 1) == 0)
        return (diffused[0] + diffused[2] - diffused[4] - diffused[6]) * 0.5f;

    return (diffused[1] - diffused[3] + diffused[5] - diffused[7]) * 0.5f;
}

void ReverbEngine::advance() noexcept
{
    preDelay.advance();
    reverser.advance();
    tape.tick();

    for (size_t i = 0; i < (size_t)numLines; ++i)
    {
        fdnLines[i].advance();
        loopDiffusers[i].advance();
    }

    shimmerHeads.advance();

    for (auto& diffuser : inputDiffusers)
        diffuser.advance();
}
