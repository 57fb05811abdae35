// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's horizontal randomizer-amount fader: a framework slider whose
    wheel moves it by one percentage point (0.01) per event.
*/
class OrvynFader : public juce::Slider
{
public:
    OrvynFader() = default;

    /** One step of 0.01 in the wheel's vertical direction, clamped to the range;
        a purely horizontal wheel event gets the framework's handling. Message thread.
    */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvynFader)
};
