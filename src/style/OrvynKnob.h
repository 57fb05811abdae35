// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's rotary knob: a framework slider whose wheel moves it by one
    hundredth of its range per event, carrying the two values that let the look
    and feel draw the randomizer's arc and live dot on it.
*/
class OrvynKnob : public juce::Slider
{
public:
    OrvynKnob() = default;
    ~OrvynKnob() override = default;

    /** One step of a hundredth of the range (a whole number of intervals, at least
        one) in the wheel's vertical direction; a purely horizontal wheel event gets
        the framework's handling. Message thread.
    */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** Where the randomizer currently puts the parameter, 0..1 of its range;
        negative while the randomizer is inactive. Written by the editor's timer.
    */
    float liveValue = -1.0f;

    /** The randomizer amount shown by the knob's fader, -1..1. Written by the editor's timer. */
    float rndAmount = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvynKnob)
};
