#pragma once

#include <juce_graphics/juce_graphics.h>

/** Fonts and strokes shared by the look and feel and the editor's painting. */
namespace DrawingHelpers
{
/** The bold monospaced face of captions, values, labels and badges. */
inline juce::Font consolasBold (float height)
{
    return juce::Font ("Consolas", height, juce::Font::bold);
}

/** The face of the logo and the info panel; style is a juce::Font::FontStyleFlags value. */
inline juce::Font segoe (float height, int style)
{
    return juce::Font ("Segoe UI", height, style);
}

/** Curved joints and rounded caps, used for every arc and glyph stroke. */
inline juce::PathStrokeType roundedStroke (float thickness)
{
    return {thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded};
}
} // namespace DrawingHelpers
