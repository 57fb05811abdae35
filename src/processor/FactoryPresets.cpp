// SPDX-License-Identifier: GPL-3.0-or-later
#include "FactoryPresets.h"

// clang-format off
const std::array<FactoryPreset, numFactoryPresets> factoryPresets {{
    // name, { PREDELAY, SIZE, DECAY, FEEDBACK, DIFFUSION, MIX, LOWCUT, HIGHCUT, MOD, WARP, SHIMMER_MIX, SHIMMER_PITCH },
    // pitch lock, reverse, freeze, output gain dB, { the twelve _RND amounts in slot order }
    { "01. Init Default",
      { 0.0f, 1.0f, 0.5f, 0.8f, 0.5f, 0.5f, 20.0f, 14000.0f, 2.0f, 0.0f, 0.0f, 12.0f },
      false, false, false, 0.0f,
      { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "02. Lush Lexicon Hall",
      { 24.0f, 2.8f, 0.78f, 0.82f, 0.72f, 0.45f, 50.0f, 11000.0f, 2.4f, 0.15f, 0.0f, 12.0f },
      true, false, false, 0.0f,
      { 0.0f, 0.18f, 0.12f, 0.08f, 0.0f, 0.0f, 0.0f, 0.0f, 0.15f, 0.2f, 0.0f, 0.0f } },
    { "03. Angelic Cathedral",
      { 42.0f, 6.5f, 0.88f, 0.88f, 0.85f, 0.55f, 85.0f, 16000.0f, 1.8f, 0.12f, 0.65f, 12.0f },
      true, false, false, -1.0f,
      { 0.0f, 0.22f, 0.15f, 0.1f, 0.15f, 0.0f, 0.0f, -0.15f, 0.0f, 0.12f, 0.28f, 0.0f } },
    { "04. Sub-Abyss Drone",
      { 15.0f, 12.0f, 0.94f, 0.95f, 0.6f, 0.6f, 20.0f, 3200.0f, 3.2f, 0.45f, 0.75f, -12.0f },
      true, false, false, 0.0f,
      { 0.0f, 0.25f, 0.1f, 0.2f, 0.0f, 0.0f, 0.0f, 0.35f, 0.25f, 0.4f, 0.2f, 0.0f } },
    { "05. Scorched Tape Meltdown",
      { 8.0f, 1.8f, 0.85f, 1.15f, 0.65f, 0.5f, 120.0f, 4800.0f, 4.2f, 0.85f, 0.25f, 7.0f },
      true, false, false, -2.5f,
      { 0.15f, 0.0f, 0.25f, 0.38f, 0.0f, 0.0f, 0.2f, -0.4f, 0.45f, 0.55f, 0.0f, 0.0f } },
    { "06. Korvel Bimodal Chaos",
      { 35.0f, 4.2f, 0.82f, 0.86f, 0.78f, 0.5f, 95.0f, 9500.0f, 2.8f, 0.35f, 0.45f, 5.0f },
      false, false, false, 0.0f,
      { -0.45f, -0.55f, 0.35f, -0.3f, 0.4f, 0.0f, -0.5f, -0.6f, 0.3f, -0.45f, 0.6f, -0.7f } },
    { "07. Ghost In The Void",
      { 55.0f, 8.5f, 0.92f, 0.88f, 0.8f, 0.7f, 65.0f, 12500.0f, 2.5f, 0.4f, 0.35f, 12.0f },
      false, true, false, -1.0f,
      { 0.25f, 0.35f, 0.2f, 0.15f, 0.25f, 0.0f, 0.0f, 0.2f, 0.2f, 0.3f, 0.35f, -0.3f } },
    { "08. Infinite Suspension",
      { 0.0f, 14.0f, 0.98f, 1.0f, 0.9f, 0.8f, 40.0f, 15000.0f, 1.5f, 0.2f, 0.2f, 12.0f },
      true, false, true, -1.5f,
      { 0.0f, 0.15f, 0.05f, 0.0f, 0.1f, 0.0f, 0.0f, 0.1f, 0.15f, 0.25f, 0.15f, 0.0f } },
}};
// clang-format on

namespace
{
// Takes the value in the parameter's own units, as the preset table holds it, and converts it to
// the 0 to 1 form that the host notification expects.
void setFloatNotifyingHost (juce::AudioProcessorValueTreeState& apvts, const char* id, float plainValue)
{
    if (auto* parameter = apvts.getParameter (id))
    {
        // Snapping comes first: it limits the value to the range and rounds it to the interval, so
        // a preset cannot set a position the control itself lacks. For an output gain of -2.5 dB
        // in -12 to 12, the host gets 9.5 / 24, about 0.396.
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    }
}

// A switch needs no range conversion, because its two positions are the ends of the normalised
// scale.
void setSwitchNotifyingHost (juce::AudioProcessorValueTreeState& apvts, const char* id, bool on)
{
    if (auto* parameter = apvts.getParameter (id))
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}
} // namespace

void applyFactoryPreset (const FactoryPreset& preset, juce::AudioProcessorValueTreeState& apvts)
{
    // The ID array and the preset's values are joined by index alone, so both must keep the order
    // of the Slot enum; a swapped pair would still compile.
    for (int slot = 0; slot < numSlots; ++slot)
        setFloatNotifyingHost (apvts, slotParamIds[(size_t)slot], preset.values[(size_t)slot]);

    setSwitchNotifyingHost (apvts, ParamIds::shimmerPitchLock, preset.pitchLock);
    setSwitchNotifyingHost (apvts, ParamIds::reverse, preset.reverse);
    setSwitchNotifyingHost (apvts, ParamIds::freeze, preset.freeze);
    setFloatNotifyingHost (apvts, ParamIds::outGain, preset.outputGainDb);

    // Zero amounts are written too, which clears any randomizer amount left over from the preset
    // before.
    for (int slot = 0; slot < numSlots; ++slot)
        setFloatNotifyingHost (apvts, slotAmountIds[(size_t)slot], preset.amounts[(size_t)slot]);
}

std::optional<int> findFactoryPreset (const juce::String& text)
{
    // Text made of digits alone is settled in this branch and is not tried as a name. The empty
    // check is needed because containsOnly accepts an empty string.
    if (text.isNotEmpty() && text.containsOnly ("0123456789"))
    {
        // Users count from 1 and the array from 0: "3" and "03" both give index 2, while "0" gives
        // -1 and "9" gives 8, which the bounds test turns into an empty result.
        const int index = text.getIntValue() - 1;
        return juce::isPositiveAndBelow (index, numFactoryPresets) ? std::optional<int> (index)
                                                                   : std::nullopt;
    }

    for (int index = 0; index < numFactoryPresets; ++index)
    {
        const juce::String name (factoryPresets[(size_t)index].name);

        // The second comparison drops everything up to the first ". ", so "angelic cathedral"
        // finds "03. Angelic Cathedral". The whole remainder must match; "angelic" alone does not.
        // A preset name without ". " would leave an empty remainder here, which empty text would
        // then match.
        if (name.equalsIgnoreCase (text) ||
            name.fromFirstOccurrenceOf (". ", false, false).equalsIgnoreCase (text))
            return index;
    }

    return std::nullopt;
}
