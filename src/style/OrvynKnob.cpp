// SPDX-License-Identifier: GPL-3.0-or-later
#include "OrvynKnob.h"

#include "SliderSteps.h"

void OrvynKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
    {
        juce::Slider::mouseWheelMove (event, wheel);
        return;
    }

    const auto interval = getInterval();
    const auto direction = wheel.deltaY > 0.0f ? 1.0 : -1.0;

    // A hundredth of the range, measured linearly whatever the skew
    auto step = (getMaximum() - getMinimum()) * 0.01 * direction;

    // Whole intervals, never less than one, so every event visibly moves the knob
    if (interval > 0.0)
    {
        const auto intervals = std::round (std::abs (step) / interval);
        step = std::max (interval * intervals, interval) * direction;
    }

    stepSliderValue (*this, step);
}
