// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorZoom.h"

#include "settings/UserSettings.h"
#include "style/Palette.h"

namespace EditorZoom
{
// Does the arithmetic of zooming and turns drags of the corner grip into zooms. The step functions
// compare rounded whole percentages, so float noise in a zoom cannot make a step return the value
// it started from. Corner records the zoom and the editor's screen area on mouse down, and each
// later drag or release is worked out afresh from those two.
int percentOf (float zoom)
{
    return juce::roundToInt (zoom * 100.0f);
}

float nextStep (float zoom)
{
    // The steps ascend, so the first larger one is the nearest: 1.1 counts as 110 and gives 1.25.
    for (const auto percent : stepsPercent)
        if (percent > percentOf (zoom))
            return (float)percent / 100.0f;

    return (float)stepsPercent.back() / 100.0f;
}

float previousStep (float zoom)
{
    for (auto it = stepsPercent.rbegin(); it != stepsPercent.rend(); ++it)
        if (*it < percentOf (zoom))
            return (float)*it / 100.0f;

    return (float)stepsPercent.front() / 100.0f;
}

float zoomForDrag (float startZoom, juce::Rectangle<float> startScreenArea, juce::Point<float> dragOffset)
{
    // An empty area would mean dividing by zero below.
    if (startScreenArea.isEmpty())
        return startZoom;

    // From 940 x 490, a drag of (94, -49) gives growths of 1.1 and 0.9, and 1.1 wins. The editor
    // therefore shrinks only when both sides shrink.
    const auto growth = std::max ((startScreenArea.getWidth() + dragOffset.x) / startScreenArea.getWidth(),
                                  (startScreenArea.getHeight() + dragOffset.y) / startScreenArea.getHeight());
    return juce::jlimit (UserSettings::minimumZoom, UserSettings::maximumZoom, startZoom * growth);
}

//==============================================================================
Corner::Corner (std::function<float()> getZoomIn, std::function<void (float, bool)> setZoomIn)
    : getZoom (std::move (getZoomIn))
    , setZoom (std::move (setZoomIn))
{
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
    setRepaintsOnMouseActivity (true);
}

void Corner::paint (juce::Graphics& g)
{
    // Three short diagonals towards the corner
    g.setColour (isMouseOverOrDragging() ? Palette::dimText : Palette::thumbOutline);
    const auto w = (float)getWidth(), h = (float)getHeight();

    for (const auto inset : {4.0f, 8.0f, 12.0f})
        g.drawLine (w - inset, h - 2.0f, w - 2.0f, h - inset, 1.2f);
}

void Corner::mouseDown (const juce::MouseEvent&)
{
    // Held fixed for the whole drag: the editor resizes meanwhile, and measuring from its current
    // size would compound the growth.
    startZoom = getZoom();

    if (auto* editor = getParentComponent())
        startScreenArea = editor->getScreenBounds().toFloat();
}

float Corner::zoomAtDrag (const juce::MouseEvent& e) const
{
    // Screen positions are needed because the grip moves with the editor's corner while it is
    // dragged.
    return zoomForDrag (startZoom, startScreenArea,
                        e.getScreenPosition().toFloat() - e.getMouseDownScreenPosition().toFloat());
}

void Corner::mouseDrag (const juce::MouseEvent& e)
{
    setZoom (zoomAtDrag (e), false);
}

void Corner::mouseUp (const juce::MouseEvent& e)
{
    setZoom (zoomAtDrag (e), true);
}
} // namespace EditorZoom
