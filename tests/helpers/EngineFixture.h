// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/ReverbEngine.h"
#include "helpers/Signals.h"

namespace testing_helpers
{
/** Settings that run every stage but freeze: drive, shimmer, tape, reverse, modulation. */
inline EngineSettings busySettings()
{
    EngineSettings settings;
    settings.size = 0.7f;
    settings.feedback = 1.0f;
    settings.diffusion = 0.8f;
    settings.modDepthMs = 3.0f;
    settings.preDelayMs = 20.0f;
    settings.lowCutHz = 100.0f;
    settings.highCutHz = 9000.0f;
    settings.warp = 0.7f;
    settings.shimmerMix = 0.5f;
    settings.reverse = true;
    return settings;
}

/** A reverb engine prepared at a rate and channel count with settings that a
    test may change between renders (and a build of its sample loop, if not
    the fastest), and a render helper that feeds a whole signal through in
    blocks of a given size.
*/
struct EngineFixture
{
    explicit EngineFixture (double sampleRateToUse = 48000.0, int numChannelsToUse = 2,
                            const EngineSettings& initial = {}, engine_kernels::Kernel kernelToUse = nullptr)
        : sampleRate (sampleRateToUse)
        , numChannels (numChannelsToUse)
        , settings (initial)
        , kernel (kernelToUse)
    {
        prepare();
    }

    /** Prepares again, so the glides start at the current settings. */
    void prepare() { engine.prepare (sampleRate, numChannels, settings, kernel); }

    /** Processes a copy of the input in blocks of blockSize and returns the output. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> output (input);
        const int channels = output.getNumChannels();

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int length = std::min (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), channels, start, length);
            engine.process (block.getArrayOfWritePointers(), channels, channels, length, settings);
        }

        return output;
    }

    double sampleRate;
    int numChannels;
    EngineSettings settings;
    engine_kernels::Kernel kernel; // nullptr: the fastest this processor runs
    ReverbEngine engine;
};
} // namespace testing_helpers
