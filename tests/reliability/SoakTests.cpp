// SPDX-License-Identifier: GPL-3.0-or-later
// Randomised automation soak: all 28 parameters jump between extremes every
// few blocks, switches toggle, presets change and state is restored, while the
// input cycles through loud noise, silence, DC, full-scale squares,
// denormal-range noise and non-finite samples. The output must stay finite
// and below the bound derived in OutputBound.h.
//
// The normal run soaks for a few seconds of audio. For a long soak set
// TALVENORISCO_SOAK_SECONDS (seconds of audio per configuration) and
// optionally TALVENORISCO_SOAK_SEED.

#include <cstdlib>

#include <gtest/gtest.h>

#include "HostileInput.h"
#include "OutputBound.h"
#include "helpers/ProcessorFixture.h"
#include "processor/FactoryPresets.h"

namespace
{
using hostile_input::SignalSource;

double environmentNumber (const char* name, double fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr ? std::atof (text) : fallback;
}

struct SoakConfiguration
{
    double sampleRate;
    int numChannels;
    double defaultSeconds;
};

std::ostream& operator<< (std::ostream& out, const SoakConfiguration& c)
{
    return out << c.sampleRate << " Hz, " << c.numChannels << " channel(s)";
}

struct SoakOutcome
{
    float peak = 0.0f;
    juce::int64 samples = 0;
    juce::String failure;
};

/** One soak: random blocks with random parameter jumps between them. */
class Soak
{
public:
    Soak (const SoakConfiguration& configuration, juce::int64 seedToUse)
        : fixture (configuration.sampleRate, configuration.numChannels, maxBlock)
        , random (seedToUse)
        , signal (seedToUse ^ 0x51C4A1)
        , buffer (configuration.numChannels, maxBlock)
    {
        fixture.processor.getStateInformation (defaultState);
        signal.startRandomKind();
    }

    SoakOutcome run (juce::int64 totalSamples)
    {
        const float bound = (float)output_bound::outputBound (hostile_input::inputPeak);
        SoakOutcome outcome;

        while (outcome.samples < totalSamples)
        {
            if (--blocksUntilJump <= 0)
                jump();

            const int length = nextBlockSize();
            signal.fill (buffer, length);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                            length);
            fixture.processor.processBlock (block, midi);

            const float peak = testing_helpers::peakOrInfinity (buffer, length);
            outcome.peak = std::max (outcome.peak, peak);

            if (!(peak < bound))
            {
                outcome.failure << "peak " << peak << " (bound " << bound << ") at sample " << outcome.samples
                                << " with input " << hostile_input::signalName (signal.getKind()) << "\n"
                                << describeParameters();
                break;
            }

            outcome.samples += length;
        }

        return outcome;
    }

private:
    static constexpr int maxBlock = 4096;

    juce::String describeParameters()
    {
        juce::String text;

        for (auto* parameter : fixture.processor.getParameters())
            text << parameter->getName (32) << " = " << parameter->getCurrentValueAsText() << "; ";

        return text;
    }

    int nextBlockSize()
    {
        switch (random.nextInt (16))
        {
            case 0:
                return 0;
            case 1:
                return maxBlock;
            default:
                return 1 + random.nextInt (1024);
        }
    }

    void jump()
    {
        blocksUntilJump = 1 + random.nextInt (6);
        auto& processor = fixture.processor;

        hostile_input::jumpToExtremes (processor, random);

        if (random.nextInt (8) == 0)
            processor.setCurrentProgram (random.nextInt (numFactoryPresets));

        if (random.nextInt (16) == 0)
            processor.setStateInformation (defaultState.getData(), (int)defaultState.getSize());

        if (random.nextInt (3) == 0)
            signal.startRandomKind();
    }

    testing_helpers::RenderFixture fixture;
    juce::Random random;
    SignalSource signal;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::MemoryBlock defaultState;
    int blocksUntilJump = 0;
};

class AutomationSoak : public ::testing::TestWithParam<SoakConfiguration>
{
};

TEST_P (AutomationSoak, OutputStaysFiniteAndBounded)
{
    const auto& configuration = GetParam();
    const auto seed = (juce::int64)environmentNumber ("TALVENORISCO_SOAK_SEED", 20261214);
    const double seconds = environmentNumber ("TALVENORISCO_SOAK_SECONDS", configuration.defaultSeconds);
    SCOPED_TRACE ("seed " + std::to_string (seed));

    Soak soak (configuration, seed);
    const auto outcome = soak.run ((juce::int64) (seconds * configuration.sampleRate));

    EXPECT_TRUE (outcome.failure.isEmpty()) << outcome.failure;
    std::cout << "[ soak     ] " << configuration << ": " << outcome.samples << " samples, largest output "
              << outcome.peak << " (" << juce::Decibels::gainToDecibels (outcome.peak) << " dBFS), bound "
              << output_bound::outputBound (hostile_input::inputPeak) << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Configurations, AutomationSoak,
                          ::testing::Values (SoakConfiguration{48000.0, 2, 60.0},
                                             SoakConfiguration{44100.0, 1, 20.0},
                                             SoakConfiguration{96000.0, 2, 20.0}));
} // namespace
