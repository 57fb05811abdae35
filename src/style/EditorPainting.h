// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/EditorLayout.h"

/** Everything the editor's paint reads, gathered by the editor on the message thread. */
struct EditorPaintState
{
    int hoverTarget = EditorLayout::hoverNothing;
    int hoveredRandomizer = -1;
    bool zeroAllHovered = false, lockHovered = false, prevHovered = false, nextHovered = false,
         presetHovered = false;
    std::array<float, numSlots> faderValues{}; // current value of each randomizer fader, slot order
    std::array<float, numSlots> liveValues{};  // processor's liveValues, slot order
    juce::String programName;                  // the loaded preset's name, " *" when changed since
    bool pitchLocked = false;                  // isPitchLocked(): padlock drawing and its info text
    juce::String presetNotes; // why user presets cannot be loaded, shown with the preset's info
};

/** Paints the whole 940 x 490 editor surface under its child controls: background,
    header, preset bar, randomizer pill, info panel, output panel, column labels,
    randomizer badges and the pitch-lock padlock. Message thread; builds its
    fonts, paths and strings afresh on each call.
*/
void paintEditor (juce::Graphics& g, const EditorPaintState& state);

/** The percentage badge under one randomizer fader, with its U and bell glyphs.
    x, y and width are the fader's left edge, top edge and width in editor pixels;
    amount is the fader's value, -1..1. Leaves the graphics state as it found it.
*/
void drawRandomizerBadge (juce::Graphics& g, float x, float y, float width, float amount);

/** The info panel's text laid out in its area (EditorLayout::infoTextArea), in
    the design's face and size where it fits; a text that would leave the area
    is set a little smaller and, if still too long, cut with an ellipsis.
*/
juce::GlyphArrangement layOutInfoText (const juce::String& text);

/** The info panel's title for the hover state. */
juce::String infoTitleFor (const EditorPaintState& state);

/** The info panel's text for the hover state. */
juce::String infoTextFor (const EditorPaintState& state);
