// SPDX-License-Identifier: GPL-3.0-or-later
#include "OrvynLookAndFeel.h"

#include "DrawingHelpers.h"
#include "OrvynKnob.h"
#include "Palette.h"

namespace
{
using DrawingHelpers::consolasBold;
using DrawingHelpers::roundedStroke;

// Ignores case and accepts the word anywhere in the button's text. Both button methods tell the
// switches apart this way, so changing a button's text can change its colours and caption too.
bool textContains (const juce::Button& button, const char* word)
{
    return button.getButtonText().containsIgnoreCase (word);
}

// Angles are radians clockwise from twelve o'clock, the convention of the rotary angles passed on
// by drawRotarySlider.
void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float fromAngle, float toAngle,
                float thickness)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (arc, roundedStroke (thickness));
}
} // namespace

OrvynLookAndFeel::OrvynLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, Palette::white);
    // Zero alpha makes the outline fully transparent, so the value box shows no border.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
}

void OrvynLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool shouldDrawButtonAsHighlighted, bool)
{
    // The one-pixel inset leaves room for the outline, which straddles the edge: at its thickest,
    // 2 px, it reaches exactly to the button's bounds. The max calls stop a button under 2 px from
    // giving a negative size.
    const auto r = juce::Rectangle<float> (1.0f, 1.0f, std::max (0.0f, (float)button.getWidth() - 2.0f),
                                           std::max (0.0f, (float)button.getHeight() - 2.0f));
    constexpr auto cornerSize = 5.0f;

    auto fill = Palette::buttonOff;
    auto outline = Palette::thumbOutline;
    auto thickness = 1.5f;

    // The toggle state is tested before hover, so a switch that is on looks the same with the
    // mouse over it.
    if (button.getToggleState())
    {
        const auto isReverse = textContains (button, "REVERSE");
        fill = isReverse ? Palette::plum : Palette::ember;
        outline = isReverse ? Palette::violet : Palette::amber;
        thickness = 2.0f;
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        fill = Palette::hoverFill;
        outline = Palette::plum;
    }

    g.setColour (fill);
    g.fillRoundedRectangle (r, cornerSize);
    g.setColour (outline);
    g.drawRoundedRectangle (r, cornerSize, thickness);
}

void OrvynLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto isOn = button.getToggleState();

    // Only this local copy changes. Storing "FROZEN" in the button would break the next match,
    // since that word does not contain "FREEZE".
    auto caption = button.getButtonText();

    if (textContains (button, "FREEZE"))
        caption = isOn ? "FROZEN" : "FREEZE";
    else if (textContains (button, "REVERSE"))
        caption = isOn ? "REVERSED" : "REVERSE";

    g.setFont (consolasBold (11.5f));
    g.setColour (isOn ? Palette::onCaption : Palette::neutral);
    g.drawFittedText (caption, 0, 0, button.getWidth(), button.getHeight(), juce::Justification::centred, 1);
}

void OrvynLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float, float, juce::Slider::SliderStyle,
                                         juce::Slider&)
{
    // For x 0 and width 100 the track runs from 2 to 98 with its centre at 50. That centre stands
    // for zero without asking the slider, so the range must be symmetric about zero.
    const auto trackX = (float)x + 2.0f;
    const auto trackW = (float)width - 4.0f;
    const auto trackY = (float)y + (float)height * 0.5f - 5.0f;
    const auto centreX = trackX + trackW * 0.5f;
    // sliderPos is a pixel position, not a value; it is held within the track so the fill and
    // thumb cannot run past its ends.
    const auto thumbX = trackX > sliderPos ? trackX : std::min (trackX + trackW, sliderPos);

    // Track well with its two rims and the zero tick
    g.setColour (Palette::well);
    g.fillRoundedRectangle (trackX, trackY, trackW, 10.0f, 4.0f);
    g.setColour (Palette::rim);
    g.drawRoundedRectangle (trackX, trackY, trackW, 10.0f, 4.0f, 1.2f);
    g.setColour (Palette::rimEdge);
    g.drawRoundedRectangle (trackX + 0.5f, trackY + 0.5f, std::max (0.0f, trackW - 1.0f), 9.0f, 3.5f, 0.8f);
    g.setColour (Palette::centreTick);
    g.drawLine (centreX, trackY - 2.5f, centreX, trackY + 12.5f, 1.5f);

    // Bipolar fill: bright at the thumb, dark at zero
    if (thumbX > centreX + 1.0f)
    {
        // The gradient spans only zero to thumb, so even a small amount reaches the bright colour.
        // The 1 px dead zone around zero keeps its two end points apart.
        g.setGradientFill ({Palette::ember, centreX, trackY, Palette::amber, thumbX, trackY, false});
        g.fillRoundedRectangle (centreX, trackY + 1.5f, thumbX - centreX, 7.0f, 2.5f);
    }
    else if (thumbX < centreX - 1.0f)
    {
        g.setGradientFill ({Palette::violet, thumbX, trackY, Palette::plum, centreX, trackY, false});
        g.fillRoundedRectangle (thumbX, trackY + 1.5f, centreX - thumbX, 7.0f, 2.5f);
    }

    // Thumb body
    const auto thumb = juce::Rectangle<float> (thumbX - 4.5f, (float)y + 1.0f, 9.0f, (float)height - 2.0f);
    g.setColour (Palette::capFill);
    g.fillRoundedRectangle (thumb, 3.0f);
    g.setColour (Palette::thumbOutline);
    g.drawRoundedRectangle (thumb, 3.0f, 1.0f);

    // Thumb line in the colour of the amount's sign
    auto lineColour = Palette::neutral;

    // This dead zone is slightly wider than the fill's: a thumb 1.2 px from the centre has a
    // sliver of fill but still a neutral line.
    if (thumbX > centreX + 1.5f)
        lineColour = Palette::amber;
    else if (thumbX < centreX - 1.5f)
        lineColour = Palette::violet;

    g.setColour (lineColour);
    g.drawLine (thumbX, (float)y + 3.5f, thumbX, (float)(y + height) - 3.5f, 1.8f);
}

void OrvynLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPosProportional, float rotaryStartAngle,
                                         float rotaryEndAngle, juce::Slider& slider)
{
    // The 6 px margin and the 4 px upward shift below fit together: in a 64 px square R is 26 and
    // cy is y + 28, so the well, 2 px larger than R, just touches the top edge.
    const auto R = (float)(std::min (height / 2, width / 2) - 6);
    const auto cx = (float)x + (float)width * 0.5f;
    const auto cy = (float)y + (float)height * 0.5f - 4.0f;
    const auto sweep = rotaryEndAngle - rotaryStartAngle;
    const auto angle = rotaryStartAngle + sliderPosProportional * sweep;
    const auto arcR = R - 1.5f;

    // The randomizer overlay shows while the knob's randomizer is live and its amount non-zero
    const auto* knob = dynamic_cast<const OrvynKnob*> (&slider);
    // A negative liveValue means inactive. This flag also guards the knob pointer, which is null
    // for any other slider, when liveAngle is computed.
    const auto overlayOn = knob != nullptr && knob->liveValue >= 0.0f && std::abs (knob->rndAmount) > 0.005f;
    const auto overlayColour = knob != nullptr && knob->rndAmount >= 0.0f ? Palette::amber : Palette::violet;
    const auto liveAngle = overlayOn ? rotaryStartAngle + std::min (1.0f, knob->liveValue) * sweep : angle;

    // Dial body
    g.setColour (Palette::well);
    g.fillEllipse (cx - R - 2.0f, cy - R - 2.0f, 2.0f * R + 4.0f, 2.0f * R + 4.0f);
    g.setColour (Palette::rim);
    g.drawEllipse (cx - R, cy - R, 2.0f * R, 2.0f * R, 3.5f);
    g.setColour (Palette::rimEdge);
    g.drawEllipse (cx - R - 1.0f, cy - R - 1.0f, 2.0f * R + 2.0f, 2.0f * R + 2.0f, 1.0f);

    // Value arc from the start of the sweep
    if (angle > rotaryStartAngle + 0.01f)
    {
        g.setColour (Palette::rust);
        strokeArc (g, cx, cy, arcR, rotaryStartAngle, angle, 2.0f);
    }

    if (overlayOn)
    {
        // Randomizer arc between the set value and where the randomizer has moved it
        const auto low = std::min (liveAngle, angle);
        const auto high = std::max (liveAngle, angle);

        // The arc is skipped when the live and set positions nearly coincide, but the dot below is
        // still drawn. Sorting the angles first lets one test serve movement in either direction.
        if (high - low > 0.008f)
        {
            g.setColour (overlayColour.withAlpha ((juce::uint8)0xE6));
            strokeArc (g, cx, cy, arcR, low, high, 2.4f);
        }

        // Live dot
        const auto px = cx + std::sin (liveAngle) * arcR;
        // Angle zero points up and y grows downwards, hence sine for x and minus cosine for y: a
        // quarter turn puts the dot at cx + arcR, level with cy.
        const auto py = cy - std::cos (liveAngle) * arcR;
        g.setColour (overlayColour.withAlpha ((juce::uint8)0x59));
        g.fillEllipse (px - 4.0f, py - 4.0f, 8.0f, 8.0f);
        g.setColour (Palette::white);
        g.fillEllipse (px - 1.8f, py - 1.8f, 3.6f, 3.6f);
    }

    // Cap
    const auto capR = 0.72f * R;
    g.setColour (Palette::capFill);
    g.fillEllipse (cx - capR, cy - capR, 2.0f * capR, 2.0f * capR);
    g.setColour (Palette::thumbOutline);
    g.drawEllipse (cx - capR, cy - capR, 2.0f * capR, 2.0f * capR, 1.5f);

    // Pointer, from the rim in towards the centre
    juce::Path pointer;
    // Drawn upright around the origin, from R to 0.15 R above it; with R 26 that is 26 down to 3.9
    // px. It crosses the cap, so it must be painted after it.
    pointer.addRoundedRectangle (-1.25f, -R, 2.5f, 0.85f * R, 1.0f, 1.0f, true, true, true, true);
    // Rotation has to come before translation, so that the pointer turns about the dial's centre
    // and not the component's corner.
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (Palette::pointer);
    g.fillPath (pointer);
}

juce::Label* OrvynLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (consolasBold (13.5f));
    // Set on the label itself, these colours replace whatever the base class gave it, both at rest
    // and while a value is being typed.
    label->setColour (juce::Label::textColourId, Palette::white);
    label->setColour (juce::Label::textWhenEditingColourId, Palette::white);
    label->setJustificationType (juce::Justification::centred);
    return label;
}
