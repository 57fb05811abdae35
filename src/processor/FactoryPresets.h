// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterIds.h"

/** One complete factory setting of all 28 parameters. */
struct FactoryPreset
{
    const char* name;
    SlotValues values; // plain values of the randomizable parameters, slot order
    bool pitchLock;
    bool reverse;
    bool freeze;
    float outputGainDb;
    SlotValues amounts; // randomizer amounts, slot order
};

inline constexpr int numFactoryPresets = 8;

extern const std::array<FactoryPreset, numFactoryPresets> factoryPresets;

/** Writes every parameter of a preset into the tree, notifying the host, in the
    fixed order: the twelve slot values, pitch lock, reverse, freeze, output
    gain, then the twelve amounts. Message thread only.
*/
void applyFactoryPreset (const FactoryPreset& preset, juce::AudioProcessorValueTreeState& apvts);

/** The index of the factory preset a text names: "1" to "8", the full name
    ("03. Angelic Cathedral") or the name without its number, ignoring case.
    Empty when none.
*/
std::optional<int> findFactoryPreset (const juce::String& text);
