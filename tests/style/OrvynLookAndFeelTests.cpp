// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "StyleProbes.h"
#include "style/OrvynKnob.h"
#include "style/OrvynLookAndFeel.h"

namespace
{
using style_probes::makeCanvas;
using style_probes::nearestOf;
using style_probes::pixelAt;

// In the tests below, amber and violet mark the positive and negative sides, with ember and plum
// as their darker partners. Well is the empty fader track, rim the bare knob sweep and rust the
// knob's value arc. Neutral serves the captions of buttons that are off and the line of a centred
// thumb.
constexpr juce::uint32 amber = 0xFFFAA450, violet = 0xFFC084FC, ember = 0xFFB34722, plum = 0xFF6F2858;
constexpr juce::uint32 neutral = 0xFFD6CCBF, well = 0xFF09060B, rim = 0xFF231821, rust = 0xFF8C3422;
constexpr juce::uint32 white = 0xFFFFFFFF;

//==============================================================================
struct ButtonCase
{
    const char* text;
    bool toggled;
    bool highlighted;
    juce::uint32 fill;
    juce::uint32 outline;
};

std::ostream& operator<< (std::ostream& os, const ButtonCase& c)
{
    return os << c.text << (c.toggled ? " on" : " off") << (c.highlighted ? " highlighted" : "");
}

class ButtonBackground : public ::testing::TestWithParam<ButtonCase>
{
};

// Green is passed as the button's background colour and no expected colour contains it, so the
// look and feel has to choose by caption and state alone. The button counts as pressed in every
// case.
TEST_P (ButtonBackground, FillAndOutlineFollowTheState)
{
    const auto& c = GetParam();
    OrvynLookAndFeel lookAndFeel;
    juce::TextButton button (c.text);
    button.setSize (76, 50);
    button.setToggleState (c.toggled, juce::dontSendNotification);

    auto image = makeCanvas (76, 50);
    {
        // The inner scope destroys the Graphics before any pixel is read, so drawing that its
        // context may hold back has reached the image.
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::green, c.highlighted, true);
    }

    // This point lies well inside the button, where an opaque fill covers the pixel completely, so
    // the colour must match exactly.
    EXPECT_EQ (image.getPixelAt (20, 25).getARGB(), c.fill) << c;
    // Column 0 holds only the outside half of the outline stroke
    EXPECT_EQ (nearestOf (image.getPixelAt (0, 25), {c.outline, c.fill, 0xFF000000}), c.outline) << c;
}

// Only a caption of "reverse", in either case, gets the plum and violet pair when on; "OTHER"
// shows that any different text falls back to ember and amber. When off, the caption makes no
// difference and highlighting alone picks the colours.
INSTANTIATE_TEST_SUITE_P (Switches, ButtonBackground,
                          ::testing::Values (ButtonCase{"REVERSE", true, false, plum, violet},
                                             ButtonCase{"reverse", true, true, plum, violet},
                                             ButtonCase{"FREEZE", true, false, ember, amber},
                                             ButtonCase{"OTHER", true, false, ember, amber},
                                             ButtonCase{"REVERSE", false, true, 0xFF25151E, plum},
                                             ButtonCase{"FREEZE", false, true, 0xFF25151E, plum},
                                             ButtonCase{"FREEZE", false, false, 0xFF151015, 0xFF442019},
                                             ButtonCase{"REVERSE", false, false, 0xFF151015, 0xFF442019}));

//==============================================================================
juce::Image renderCaption (const juce::String& text, bool toggled)
{
    OrvynLookAndFeel lookAndFeel;
    juce::TextButton button (text);
    button.setSize (76, 50);
    button.setToggleState (toggled, juce::dontSendNotification);

    auto image = makeCanvas (76, 50);
    juce::Graphics g (image);
    // The background is not drawn, so glyphs stand on a transparent canvas and the most opaque
    // pixel belongs to the text.
    lookAndFeel.drawButtonText (g, button, false, false);
    return image;
}

struct CaptionCase
{
    const char* text;
    bool toggled;
    // It is rendered with the same toggle state as the caption under test, so both images share
    // one text colour.
    const char* shownAs; // a text that is drawn unchanged
};

std::ostream& operator<< (std::ostream& os, const CaptionCase& c)
{
    return os << c.text << (c.toggled ? " on" : " off");
}

class ButtonCaption : public ::testing::TestWithParam<CaptionCase>
{
};

// The caption is checked by comparing images: "FREEZE" when on must give the same pixels as
// "FROZEN" when on. The comparison with an empty caption is needed because two blank images would
// also match.
TEST_P (ButtonCaption, ShowsTheCaptionOfItsStateInItsColour)
{
    const auto& c = GetParam();
    const auto image = renderCaption (c.text, c.toggled);

    EXPECT_TRUE (style_probes::sameImages (image, renderCaption (c.shownAs, c.toggled))) << c;
    EXPECT_FALSE (style_probes::sameImages (image, renderCaption ("", c.toggled))) << "caption drawn: " << c;

    // Glyph edges are blended, but a fully covered pixel carries the exact text colour, so this
    // can be a strict comparison.
    const auto glyphPixel = style_probes::brightestPixelIn (image, image.getBounds());
    EXPECT_EQ (glyphPixel.getARGB(), c.toggled ? 0xFFF0E8F0 : neutral) << c;
}

// "reverse freeze" contains both words and shows as "FROZEN", so freeze takes precedence over
// reverse. "LATCH" contains neither and keeps its text when on.
INSTANTIATE_TEST_SUITE_P (
    Switches, ButtonCaption,
    ::testing::Values (CaptionCase{"FREEZE", true, "FROZEN"}, CaptionCase{"freeze", true, "FROZEN"},
                       CaptionCase{"Freeze", false, "FREEZE"}, CaptionCase{"REVERSE", true, "REVERSED"},
                       CaptionCase{"reverse", false, "REVERSE"},
                       CaptionCase{"reverse freeze", true, "FROZEN"}, CaptionCase{"LATCH", true, "LATCH"}));

//==============================================================================
// A fader drawn in an 88 x 16 area: the track runs from x 2 to 86 with its zero at x 44.
juce::Image renderFader (float sliderPos)
{
    OrvynLookAndFeel lookAndFeel;
    juce::Slider slider;
    auto image = makeCanvas (88, 16);
    juce::Graphics g (image);
    // The thumb position is passed in pixels, between the track ends 2 and 86, so the slider's own
    // value and range can stay at their defaults.
    lookAndFeel.drawLinearSlider (g, 0, 0, 88, 16, sliderPos, 2.0f, 86.0f, juce::Slider::LinearHorizontal,
                                  slider);
    return image;
}

struct ThumbLineCase
{
    // In pixels from the zero at x 44, so 42 and -42 put the thumb at the two ends of the track.
    float offsetFromCentre;
    juce::uint32 lineColour;
};

std::ostream& operator<< (std::ostream& os, const ThumbLineCase& c)
{
    return os << "offset " << c.offsetFromCentre;
}

class FaderThumbLine : public ::testing::TestWithParam<ThumbLineCase>
{
};

TEST_P (FaderThumbLine, TakesTheSignColourBeyondOneAndAHalfPixels)
{
    const auto& c = GetParam();
    const auto thumbX = 44.0f + c.offsetFromCentre;
    const auto image = renderFader (thumbX);

    // The dark fourth candidate gives a pixel without a line something to match; otherwise it
    // would be assigned to one of the bright colours.
    EXPECT_EQ (nearestOf (pixelAt (image, thumbX, 8.0f), {amber, violet, neutral, 0xFF140E15}), c.lineColour)
        << "offset " << c.offsetFromCentre;
}

// Offsets of 1.2 and 2.0 bracket the threshold on each side: the first must still count as
// centred, the second must show its sign.
INSTANTIATE_TEST_SUITE_P (BipolarFader, FaderThumbLine,
                          ::testing::Values (ThumbLineCase{0.0f, neutral}, ThumbLineCase{1.2f, neutral},
                                             ThumbLineCase{-1.2f, neutral}, ThumbLineCase{2.0f, amber},
                                             ThumbLineCase{-2.0f, violet}, ThumbLineCase{42.0f, amber},
                                             ThumbLineCase{-42.0f, violet}));

TEST (BipolarFader, FillRunsFromDarkAtZeroToBrightAtTheThumb)
{
    // Both colour pairs are candidates in both directions, so a fill in the wrong side's colours
    // fails as well as a reversed gradient.
    const std::initializer_list<juce::uint32> fills{amber, ember, violet, plum, well};

    const auto right = renderFader (86.0f);
    // The probes mirror each other: 47 and 41 lie 3 pixels from zero, where the fill is dark, and
    // 78 and 10 lie 8 pixels from the thumb's position, where it is bright.
    EXPECT_EQ (nearestOf (right.getPixelAt (47, 8), fills), ember);
    EXPECT_EQ (nearestOf (right.getPixelAt (78, 8), fills), amber);
    EXPECT_EQ (nearestOf (right.getPixelAt (20, 8), fills), well) << "no fill left of zero";

    const auto left = renderFader (2.0f);
    EXPECT_EQ (nearestOf (left.getPixelAt (10, 8), fills), violet);
    EXPECT_EQ (nearestOf (left.getPixelAt (41, 8), fills), plum);
    EXPECT_EQ (nearestOf (left.getPixelAt (70, 8), fills), well) << "no fill right of zero";
}

TEST (BipolarFader, CentredThumbDrawsNoFill)
{
    const auto image = renderFader (44.0f);

    // Covers columns 10 to 37 and their mirror images 78 to 51, leaving out the middle where the
    // centred thumb sits.
    for (int x = 10; x < 38; ++x)
    {
        EXPECT_EQ (image.getPixelAt (x, 8).getARGB(), well) << "x " << x;
        EXPECT_EQ (image.getPixelAt (88 - x, 8).getARGB(), well) << "x " << 88 - x;
    }
}

TEST (BipolarFader, ZeroTickStandsAboveTheTrack)
{
    // The thumb is moved to the far end so that it cannot cover the tick at x 44.
    const auto image = renderFader (86.0f);
    EXPECT_EQ (nearestOf (image.getPixelAt (44, 1), {0xFF542820, amber, well}), 0xFF542820);
    // The track does not reach row 1, so the colour found at x 44 can only come from the tick.
    EXPECT_EQ (image.getPixelAt (30, 1).getAlpha(), 0);
}

//==============================================================================
// A knob drawn in an 88 x 114 area: dial radius 38 about (44, 53), arcs at radius 36.5.
constexpr float knobCx = 44.0f, knobCy = 53.0f, arcRadius = 36.5f;
// JUCE measures rotary angles clockwise from twelve o'clock, in radians. The sweep runs from 216
// to 504 degrees, which is 288 degrees with a gap at the bottom, and its midpoint, 360, points
// straight up.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

float angleOf (float proportion)
{
    return startAngle + proportion * (endAngle - startAngle);
}

juce::Image renderKnob (juce::Slider& slider, float proportion)
{
    OrvynLookAndFeel lookAndFeel;
    auto image = makeCanvas (88, 114);
    juce::Graphics g (image);
    // The proportion is passed directly and not taken from the slider's value, so callers need not
    // set one. The slider matters for the randomizer fields it may carry.
    lookAndFeel.drawRotarySlider (g, 0, 0, 88, 114, proportion, startAngle, endAngle, slider);
    return image;
}

// Angle zero points up and image rows grow downwards, hence sine for x and a subtracted cosine for
// y. Proportion 0.5 on the arc lands about 36.5 pixels above the centre, near (44, 16.5).
juce::Colour knobPixel (const juce::Image& image, float angle, float radius = arcRadius)
{
    return pixelAt (image, knobCx + std::sin (angle) * radius, knobCy - std::cos (angle) * radius);
}

struct OverlayCase
{
    float liveValue;
    float rndAmount;
    float probe;            // where to look, as a proportion of the sweep; the knob is set to 0.2
    juce::uint32 arcColour; // rim when no randomizer arc is drawn there
};

std::ostream& operator<< (std::ostream& os, const OverlayCase& c)
{
    return os << "live " << c.liveValue << ", amount " << c.rndAmount << ", probe " << c.probe;
}

class KnobOverlay : public ::testing::TestWithParam<OverlayCase>
{
};

// Rust is among the candidates because the value arc reaches up to 0.2, so a probe below that
// tells a randomizer arc from the value arc beneath it.
TEST_P (KnobOverlay, ArcBetweenSetAndLiveValueTakesTheAmountsColour)
{
    const auto& c = GetParam();
    OrvynKnob knob;
    knob.liveValue = c.liveValue;
    knob.rndAmount = c.rndAmount;

    const auto image = renderKnob (knob, 0.2f);
    EXPECT_EQ (nearestOf (knobPixel (image, angleOf (c.probe)), {amber, violet, rim, rust}), c.arcColour)
        << c;
}

INSTANTIATE_TEST_SUITE_P (
    RandomizerOverlay, KnobOverlay,
    ::testing::Values (OverlayCase{0.8f, 0.5f, 0.5f, amber}, OverlayCase{0.8f, -0.5f, 0.5f, violet},
                       OverlayCase{0.8f, 0.0051f, 0.5f, amber}, OverlayCase{0.8f, -0.0051f, 0.5f, violet},
                       OverlayCase{0.8f, 0.005f, 0.5f, rim}, OverlayCase{0.8f, -0.005f, 0.5f, rim},
                       OverlayCase{-1.0f, 0.5f, 0.5f, rim}, OverlayCase{-0.01f, -0.7f, 0.5f, rim},
                       OverlayCase{0.8f, 0.5f, 0.9f, rim}, OverlayCase{0.0f, -0.7f, 0.1f, violet},
                       OverlayCase{1.6f, 1.0f, 0.6f, amber}, OverlayCase{1.6f, 1.0f, 0.97f, amber}));

TEST (KnobOverlay, LiveDotSitsAtTheLivePositionClampedToTheSweep)
{
    // A live value of 0.0 must show a dot, since only negative values switch the overlay off; 1.7
    // must land where 1.0 does.
    for (const auto& [liveValue, dotProportion] :
         {std::pair{0.0f, 0.0f}, std::pair{0.6f, 0.6f}, std::pair{1.0f, 1.0f}, std::pair{1.7f, 1.0f}})
    {
        OrvynKnob knob;
        knob.liveValue = liveValue;
        knob.rndAmount = 0.3f;
        const auto image = renderKnob (knob, 0.3f);

        EXPECT_EQ (nearestOf (knobPixel (image, angleOf (dotProportion)), {white, amber, rim, rust}), white)
            << "live " << liveValue;
    }
}

TEST (KnobOverlay, KnobWithoutRandomizerFieldsDrawsNone)
{
    OrvynKnob untouched;
    juce::Slider plain;

    for (juce::Slider* slider : {static_cast<juce::Slider*> (&untouched), &plain})
    {
        const auto image = renderKnob (*slider, 0.1f);
        // The value arc ends at 0.1, so a probe at 0.6 sees bare rim unless a randomizer arc was
        // drawn. The image comparison after it also catches stray drawing elsewhere.
        EXPECT_EQ (nearestOf (knobPixel (image, angleOf (0.6f)), {amber, violet, rim, white}), rim);
        EXPECT_TRUE (style_probes::sameImages (image, renderKnob (plain, 0.1f)));
    }
}

struct ValueArcCase
{
    float proportion;
    float probeProportion;
    juce::uint32 colour;
};

std::ostream& operator<< (std::ostream& os, const ValueArcCase& c)
{
    return os << "value " << c.proportion << ", probe " << c.probeProportion;
}

class KnobValueArc : public ::testing::TestWithParam<ValueArcCase>
{
};

// A plain slider has no randomizer overlay, so the arc can only be rust or bare rim.
TEST_P (KnobValueArc, RunsFromTheStartOfTheSweepToTheValue)
{
    const auto& c = GetParam();
    juce::Slider slider;
    const auto image = renderKnob (slider, c.proportion);

    EXPECT_EQ (nearestOf (knobPixel (image, angleOf (c.probeProportion)), {rust, rim}), c.colour)
        << "value " << c.proportion << ", probe " << c.probeProportion;
}

// The two cases at 0.5 test either side of the arc's end; the one at 0.0 requires that no arc is
// drawn at the minimum.
INSTANTIATE_TEST_SUITE_P (ValueArc, KnobValueArc,
                          ::testing::Values (ValueArcCase{0.5f, 0.25f, rust}, ValueArcCase{0.5f, 0.75f, rim},
                                             ValueArcCase{1.0f, 0.9f, rust}, ValueArcCase{0.0f, 0.1f, rim}));

TEST (KnobPointer, PointsAtTheValue)
{
    juce::Slider slider;

    for (const auto proportion : {0.0f, 0.35f, 1.0f})
    {
        const auto image = renderKnob (slider, proportion);
        // Radius 20 is well inside the dial's 38, away from the arcs, where only the pointer or
        // the cap can show.
        EXPECT_EQ (nearestOf (knobPixel (image, angleOf (proportion), 20.0f), {0xFFEEE4EE, 0xFF140E15}),
                   0xFFEEE4EE)
            << "value " << proportion;
        // One radian at radius 20 is about 20 pixels along the circle, far enough to leave the
        // pointer and read the cap. This fails if the light colour covers more than the pointer.
        EXPECT_EQ (
            nearestOf (knobPixel (image, angleOf (proportion) + 1.0f, 20.0f), {0xFFEEE4EE, 0xFF140E15}),
            0xFF140E15)
            << "cap beside the pointer, value " << proportion;
    }
}

//==============================================================================
TEST (ValueBox, IsWhiteCentredBoldAndUnframed)
{
    OrvynLookAndFeel lookAndFeel;
    juce::Slider slider;
    slider.setLookAndFeel (&lookAndFeel);
    // The caller owns the returned label, so the test keeps it in a unique_ptr.
    std::unique_ptr<juce::Label> label (lookAndFeel.createSliderTextBox (slider));

    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), white);
    // Set separately from the normal text colour, so the number stays white while it is being
    // typed.
    EXPECT_EQ (label->findColour (juce::Label::textWhenEditingColourId).getARGB(), white);
    EXPECT_EQ (label->findColour (juce::Label::outlineColourId).getAlpha(), 0);
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 13.5f);
    EXPECT_TRUE (label->getFont().isBold());

    // JUCE expects no component to still refer to a LookAndFeel when that is destroyed, so the
    // slider lets go of it first.
    slider.setLookAndFeel (nullptr);
}
} // namespace
