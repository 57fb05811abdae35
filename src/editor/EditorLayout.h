// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "processor/ParameterIds.h"

/** Where everything sits in the fixed 940 x 490 editor, in editor pixels
    (before the window's zoom): the
    children's bounds, the areas the editor paints and handles the mouse on
    itself, and the hover codes that say what the pointer is over. The editor's
    layout, its mouse handling and its painting all read them from here.
*/
namespace EditorLayout
{
constexpr int editorWidth = 940;
constexpr int editorHeight = 490;

//==============================================================================
/** What the pointer is over: the editor's hoverTarget, which picks the info
    panel's text. Codes outside 0..21 show the default text.
*/
enum HoverCode
{
    hoverNothing = 0,
    hoverFirstKnob = 1, // the slot knobs are 1..12, in slot order
    hoverLastKnob = hoverFirstKnob + numSlots - 1,
    hoverFreeze,
    hoverOutGain,
    hoverReverse,
    hoverRandomizer, // a fader or its badge; the slot is in hoveredRandomizer
    hoverZeroAll,
    hoverPitchLock,
    hoverPresetName,
    hoverPreviousPreset,
    hoverNextPreset
};

static_assert (hoverLastKnob == 12 && hoverNextPreset == 21, "the hover codes are fixed numbers");

constexpr int knobHoverCode (int slot)
{
    return hoverFirstKnob + slot;
}

//==============================================================================
// The slot knobs and faders stand in two rows of six columns, in slot order,
// each knob above its fader and its column label above the knob.
constexpr int columnsPerRow = 6;
static_assert (numSlots == 2 * columnsPerRow, "two full rows of slots");

constexpr int firstColumnX = 35;
constexpr int columnSpacing = 118;
constexpr int controlWidth = 88;
constexpr int knobHeight = 114;
constexpr int faderHeight = 16;
constexpr int labelHeight = 22;

// A fader and the 27 rows of surface under it where its badge is painted.
constexpr int badgeAreaHeight = 43;

struct SlotRow
{
    int labelY, knobY, faderY;
};

constexpr SlotRow upperRow{76, 104, 220}, lowerRow{286, 314, 430};

constexpr SlotRow rowOf (int slot)
{
    return slot < columnsPerRow ? upperRow : lowerRow;
}

constexpr int columnX (int slot)
{
    return firstColumnX + columnSpacing * (slot % columnsPerRow);
}

inline juce::Rectangle<int> knobBounds (int slot)
{
    return {columnX (slot), rowOf (slot).knobY, controlWidth, knobHeight};
}

inline juce::Rectangle<int> faderBounds (int slot)
{
    return {columnX (slot), rowOf (slot).faderY, controlWidth, faderHeight};
}

/** The fader with the badge under it; its right edge column belongs to it too. */
inline juce::Rectangle<int> badgeArea (int slot)
{
    return {columnX (slot), rowOf (slot).faderY, controlWidth + 1, badgeAreaHeight};
}

/** A label column is as wide as the column pitch and centred over its knob. */
inline juce::Rectangle<int> columnLabelArea (int slot)
{
    return {columnX (slot) - (columnSpacing - controlWidth) / 2, rowOf (slot).labelY, columnSpacing,
            labelHeight};
}

//==============================================================================
// The output panel and its children
inline const juce::Rectangle<int> outputPanelArea{738, 276, 182, 202};
inline const juce::Rectangle<int> outGainKnobBounds{785, 314, 88, 96};
inline const juce::Rectangle<int> reverseButtonBounds{749, 414, 76, 50};
inline const juce::Rectangle<int> freezeButtonBounds{833, 414, 76, 50};

inline juce::Rectangle<int> outputLabelArea()
{
    return outputPanelArea.withTrimmedTop (10).withHeight (labelHeight);
}

//==============================================================================
// Areas the editor paints and handles itself
inline const juce::Rectangle<int> presetBarArea{460, 22, 230, 24};
inline const juce::Rectangle<int> previousArrowArea{460, 22, 24, 24};
inline const juce::Rectangle<int> nextArrowArea{666, 22, 24, 24};
inline const juce::Rectangle<int> padlockArea{694, 306, 21, 20}; // over the shift knob's top right corner
inline const juce::Rectangle<int> zeroAllArea{830, 24, 74, 20};
inline const juce::Rectangle<int> infoPanelArea{738, 68, 182, 196};
inline const juce::Rectangle<int> zoomBadgeArea{314, 23, 44, 22}; // the "TV1" badge opens the zoom menu

/** Where the info panel's text may go: under its title, inside the panel's margins. */
inline juce::Rectangle<int> infoTextArea()
{
    return infoPanelArea.withTrimmedLeft (10).withTrimmedRight (8).withTrimmedTop (58).withHeight (134);
}

/** The part of the preset bar between its arrows, where the program's name is. */
inline juce::Rectangle<int> presetNameArea()
{
    return presetBarArea.withTrimmedLeft (previousArrowArea.getWidth())
        .withTrimmedRight (nextArrowArea.getWidth());
}

// The preset menu opens this far below the editor's top, under the preset bar.
constexpr int presetMenuTop = 48;
} // namespace EditorLayout
