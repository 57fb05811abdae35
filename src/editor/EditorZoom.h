// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's zoom: the steps its menu and keys go through, and the corner
    grip that zooms by dragging. A zoom scales the whole editor, so its layout
    and aspect ratio never change; it lies between 0.75 and 2.0.
*/
namespace EditorZoom
{
/** The menu's zooms, in percent. */
inline constexpr std::array<int, 6> stepsPercent{75, 100, 125, 150, 175, 200};

/** The smallest step above a zoom (itself at the top). */
float nextStep (float zoom);

/** The largest step below a zoom (itself at the bottom). */
float previousStep (float zoom);

/** A zoom as the whole percentage the menu shows. */
int percentOf (float zoom);

/** The zoom a drag asks for: the zoom when the drag began times the larger of
    the two relative growths of the editor's size on screen, within 0.75 .. 2.0.
*/
float zoomForDrag (float startZoom, juce::Rectangle<float> startScreenArea, juce::Point<float> dragOffset);

/** The grip in the editor's bottom right corner. Dragging it zooms the editor
    with its aspect ratio fixed; the window follows the editor's new size.
*/
class Corner : public juce::Component
{
public:
    /** getZoom gives the zoom now; setZoom takes a new one and whether the drag has ended. */
    Corner (std::function<float()> getZoom, std::function<void (float, bool)> setZoom);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    static constexpr int size = 16;

private:
    float zoomAtDrag (const juce::MouseEvent&) const;

    std::function<float()> getZoom;
    std::function<void (float, bool)> setZoom;
    float startZoom = 1.0f;
    juce::Rectangle<float> startScreenArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Corner)
};
} // namespace EditorZoom
