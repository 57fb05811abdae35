// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's colours, shared by the look and feel and the editor's own painting.

    Amber marks positive randomizer amounts and on states, violet negative
    amounts, the reverse state and the pitch lock; the rest are the dark panel
    surfaces, rims and text shades around them.
*/
namespace Palette
{
// Accent pair and their dark partners
inline const juce::Colour amber{0xFFFAA450};
inline const juce::Colour violet{0xFFC084FC};
inline const juce::Colour ember{0xFFB34722};        // dark end of the amber fill, FREEZE on
inline const juce::Colour plum{0xFF6F2858};         // dark end of the violet fill, REVERSE on
inline const juce::Colour rust{0xFF8C3422};         // knob value arc, active pill outline
inline const juce::Colour lavender{0xFFE9D5FF};     // badge text, hovered locked padlock
inline const juce::Colour amberShadow{0x35FAA450};  // title drop shadow
inline const juce::Colour violetShadow{0x30C084FC}; // logo drop shadow
inline const juce::Colour violetGlyph{0xC0C084FC};  // U glyph beside a randomizer badge
inline const juce::Colour amberGlyph{0xC0FAA450};   // bell glyph beside a randomizer badge

// Surfaces
inline const juce::Colour background{0xFF100A12};
inline const juce::Colour panel{0xFF161117};
inline const juce::Colour well{0xFF09060B};      // knob shadow, fader track, badge box
inline const juce::Colour capFill{0xFF140E15};   // knob cap, fader thumb, idle pill and padlock
inline const juce::Colour hoverFill{0xFF25151E}; // hovered button, header badge, hovered locked padlock
inline const juce::Colour buttonOff{0xFF151015};
inline const juce::Colour arrowFill{0xFF1B1118};
inline const juce::Colour arrowHoverFill{0xFF3A1D2E}; // hovered arrow, hovered active pill
inline const juce::Colour presetHoverFill{0xFF241622};
inline const juce::Colour pillIdleFill{0xFF120C14};
inline const juce::Colour pillActiveFill{0xFF22131D};
inline const juce::Colour lockedFill{0xFF180F18};
inline const juce::Colour unlockedHoverFill{0xFF1E1820};

// Rims and outlines
inline const juce::Colour panelOutline{0xFF3D1C16}; // panels, idle preset bar, separators
inline const juce::Colour rim{0xFF231821};          // knob rim ring, fader outer rim
inline const juce::Colour rimEdge{0xFF3C1D17};      // knob rim edge, fader inner rim
inline const juce::Colour thumbOutline{0xFF442019}; // knob cap, fader thumb, idle button
inline const juce::Colour centreTick{0xFF542820};
inline const juce::Colour badgeOutline{0xFF281C25}; // randomizer badge, idle pill

// Text and marks
inline const juce::Colour white{0xFFFFFFFF};
inline const juce::Colour brightText{0xFFF1F5F9};
inline const juce::Colour neutral{0xFFD6CCBF}; // idle captions, centred fader thumb line
inline const juce::Colour onCaption{0xFFF0E8F0};
inline const juce::Colour pointer{0xFFEEE4EE};
inline const juce::Colour dimText{0xFF6E6268};
} // namespace Palette
