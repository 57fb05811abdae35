// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <limits>

#include <juce_audio_processors/juce_audio_processors.h>

/** Signals and parameter moves that a careless host or a hostile session
    throws at the plugin, shared by the validator, soak and concurrency tests.
    Every random choice comes from a seeded juce::Random.
*/
namespace hostile_input
{
enum class SignalKind
{
    loudNoise,
    silence,
    dc,
    fullScaleSquare,
    denormalNoise,
    noiseWithNonFinite,
    numKinds
};

inline const char* signalName (SignalKind kind)
{
    switch (kind)
    {
        case SignalKind::loudNoise:
            return "loud noise";
        case SignalKind::silence:
            return "silence";
        case SignalKind::dc:
            return "DC";
        case SignalKind::fullScaleSquare:
            return "full-scale square";
        case SignalKind::denormalNoise:
            return "denormal-range noise";
        case SignalKind::noiseWithNonFinite:
            return "noise with NaN and infinite samples";
        case SignalKind::numKinds:
            break;
    }

    return "?";
}

/** The largest finite input magnitude any signal here produces. */
constexpr float inputPeak = 1.0f;

/** A continuous signal of one kind, written block by block. */
class SignalSource
{
public:
    explicit SignalSource (juce::int64 seed)
        : random (seed)
    {
    }

    void start (SignalKind newKind)
    {
        kind = newKind;
        dcLevel = random.nextBool() ? inputPeak : -inputPeak;
        squareHalfPeriod = 1 + random.nextInt (2000);
    }

    void startRandomKind() { start ((SignalKind)random.nextInt ((int)SignalKind::numKinds)); }

    SignalKind getKind() const noexcept { return kind; }

    void fill (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++position)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.setSample (channel, i, nextSample());
    }

private:
    float nextSample()
    {
        switch (kind)
        {
            case SignalKind::loudNoise:
                return inputPeak * (2.0f * random.nextFloat() - 1.0f);
            case SignalKind::silence:
                return 0.0f;
            case SignalKind::dc:
                return dcLevel;
            case SignalKind::fullScaleSquare:
                return (position / squareHalfPeriod) % 2 == 0 ? inputPeak : -inputPeak;
            case SignalKind::denormalNoise:
                return std::numeric_limits<float>::denorm_min() * (float)(random.nextInt (2000) - 1000);
            case SignalKind::noiseWithNonFinite:
                return noiseWithNonFiniteSample();
            case SignalKind::numKinds:
                break;
        }

        return 0.0f;
    }

    float noiseWithNonFiniteSample()
    {
        switch (random.nextInt (64))
        {
            case 0:
                return std::numeric_limits<float>::quiet_NaN();
            case 1:
                return std::numeric_limits<float>::infinity();
            case 2:
                return -std::numeric_limits<float>::infinity();
            default:
                return 0.5f * (2.0f * random.nextFloat() - 1.0f);
        }
    }

    juce::Random random;
    SignalKind kind = SignalKind::loudNoise;
    float dcLevel = inputPeak;
    juce::int64 squareHalfPeriod = 100;
    juce::int64 position = 0;
};

/** Sets a parameter by host index to a normalised value, as a host's automation does. */
inline void setNormalised (juce::AudioProcessor& processor, int index, float value)
{
    processor.getParameters()[index]->setValueNotifyingHost (value);
}

/** Every parameter to a random normalised value. */
inline void scrambleParameters (juce::AudioProcessor& processor, juce::Random& random)
{
    for (int i = 0; i < processor.getParameters().size(); ++i)
        setNormalised (processor, i, random.nextFloat());
}

/** Every parameter to one end of its range, switches included; now and then
    a random value instead.
*/
inline void jumpToExtremes (juce::AudioProcessor& processor, juce::Random& random)
{
    for (int i = 0; i < processor.getParameters().size(); ++i)
    {
        const int choice = random.nextInt (5);
        setNormalised (processor, i, choice == 0 ? random.nextFloat() : (choice % 2 == 0 ? 1.0f : 0.0f));
    }
}

} // namespace hostile_input
