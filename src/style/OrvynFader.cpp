// SPDX-License-Identifier: GPL-3.0-or-later
#include "OrvynFader.h"

#include "SliderSteps.h"

void OrvynFader::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
    {
        juce::Slider::mouseWheelMove (event, wheel);
        return;
    }

    // Only the sign of deltaY counts, so a gentle notch and a fast flick both move 0.01.
    stepSliderValue (*this, wheel.deltaY > 0.0f ? 0.01 : -0.01);
}
