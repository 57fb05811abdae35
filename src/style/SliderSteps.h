// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Moves a slider by a step in its own units, clamped to its range, and tells
    its listeners (a parameter attachment among them) before returning.
    Message thread; does not allocate.
*/
inline void stepSliderValue (juce::Slider& slider, double step)
{
    const auto newValue = slider.getValue() + step;
    const auto start = slider.getMinimum();
    const auto clamped = start > newValue ? start : std::min (slider.getMaximum(), newValue);
    slider.setValue (clamped, juce::sendNotificationSync);
}
