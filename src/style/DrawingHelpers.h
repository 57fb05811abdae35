// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "Typefaces.h"

/** Fonts and strokes shared by the look and feel and the editor's painting. */
namespace DrawingHelpers
{
/** The bold monospaced face of captions, values, labels and badges (Noto Sans Mono Bold). */
inline juce::Font consolasBold (float height)
{
    return juce::Font (Typefaces::mono (true)).withHeight (height);
}

/** The face of the logo and the info panel (Open Sans); style is a
    juce::Font::FontStyleFlags value, of which only bold counts.
*/
inline juce::Font segoe (float height, int style)
{
    return juce::Font (Typefaces::sans ((style & juce::Font::bold) != 0)).withHeight (height);
}

/** Curved joints and rounded caps, used for every arc and glyph stroke. */
inline juce::PathStrokeType roundedStroke (float thickness)
{
    return {thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded};
}
} // namespace DrawingHelpers
