// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the editor's framework controls: the rotary knobs with their
    randomizer overlay, the bipolar randomizer faders, the knobs' value boxes
    and the REVERSE and FREEZE switches. Stateless apart from the two text-box
    colours set in the constructor; every call runs on the message thread and
    builds its paths and fonts afresh.
*/
class OrvynLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrvynLookAndFeel();

    /** Rounded switch body: violet-rimmed plum for REVERSE on, amber-rimmed ember
        for any other switch on, darker shades while off.
    */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Switch caption: FREEZE/FROZEN or REVERSE/REVERSED by toggle state, else the button's text. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    /** Every linear slider is drawn as the horizontal bipolar fader, zero in the middle of the track. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    /** The knob: dial, value arc and pointer, plus the randomizer arc and live dot
        when the slider is an OrvynKnob with an active randomizer.
    */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The base class's value box in a bold monospaced face, white and centred.
        Allocates the label, which the slider owns.
    */
    juce::Label* createSliderTextBox (juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvynLookAndFeel)
};
