// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterSnapshot.h"

#include <cmath>

#include "processor/StatePersistence.h"
#include "processor/TalvenoriscoAudioProcessor.h"

namespace
{
// Far below the smallest step a knob, a fader or a typed value makes.
constexpr float sameValueTolerance = 1.0e-5f;
} // namespace

ParameterSnapshot ParameterSnapshot::of (TalvenoriscoAudioProcessor& processor)
{
    ParameterSnapshot snapshot;

    for (const auto* parameter : processor.getParameters())
        snapshot.values.push_back (parameter->getValue());

    snapshot.presetName = processor.getLoadedPresetName();
    return snapshot;
}

ParameterSnapshot ParameterSnapshot::ofFactoryPreset (int index)
{
    TalvenoriscoAudioProcessor scratch;
    scratch.setCurrentProgram (index);
    return of (scratch);
}

juce::Result ParameterSnapshot::ofState (const juce::MemoryBlock& state, ParameterSnapshot& snapshot)
{
    TalvenoriscoAudioProcessor scratch;
    const auto restored = StatePersistence::restore (scratch.apvts, state.getData(), (int)state.getSize());

    if (restored.wasOk())
        snapshot = of (scratch);

    return restored;
}

void ParameterSnapshot::applyTo (TalvenoriscoAudioProcessor& processor) const
{
    const auto& parameters = processor.getParameters();

    for (size_t i = 0; i < values.size() && i < (size_t)parameters.size(); ++i)
    {
        auto* parameter = parameters[(int)i];

        if (parameter->getValue() == values[i])
            continue;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (values[i]);
        parameter->endChangeGesture();
    }

    processor.apvts.state.setProperty (TalvenoriscoAudioProcessor::presetNameAttribute, presetName, nullptr);
}

bool ParameterSnapshot::hasSameValuesAs (const ParameterSnapshot& other) const
{
    if (values.size() != other.values.size())
        return false;

    for (size_t i = 0; i < values.size(); ++i)
        if (std::abs (values[i] - other.values[i]) > sameValueTolerance)
            return false;

    return true;
}

bool ParameterSnapshot::operator== (const ParameterSnapshot& other) const
{
    return values == other.values && presetName == other.presetName;
}
