// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "StyleProbes.h"
#include "processor/ParameterIds.h"
#include "processor/TalvenoriscoAudioProcessor.h"
#include "style/OrvynKnob.h"

namespace
{
using style_probes::turnWheel;

/** A knob bound to a parameter the way the editor binds it, starting mid-travel. */
struct BoundKnob
{
    // The attachment gives the knob its range, so the mid-travel value can only be worked out
    // after the attachment exists.
    explicit BoundKnob (const char* parameterId)
        : id (parameterId)
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts,
                                                                                             id, knob);
        // proportionOfLengthToValue follows the knob's own mapping, so a skewed range also starts
        // halfway along its travel. The synchronous notification makes the attachment pass the
        // value to the parameter before the constructor returns.
        knob.setValue (knob.proportionOfLengthToValue (0.5), juce::sendNotificationSync);
    }

    // The value is in the parameter's own units, not normalised to 0..1, so it compares directly
    // with the knob's value.
    float parameterValue() const { return processor.apvts.getRawParameterValue (id)->load(); }

    const char* id;
    TalvenoriscoAudioProcessor processor;
    OrvynKnob knob;
    // Declared last so that it is destroyed first: it refers to both the knob and the processor's
    // state.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

struct WheelStepCase
{
    const char* parameterId;
    double expectedStep;
};

std::ostream& operator<< (std::ostream& os, const WheelStepCase& c)
{
    return os << c.parameterId;
}

class KnobWheelStep : public ::testing::TestWithParam<WheelStepCase>
{
};

// The parameter holds a float and the knob a double, so the tolerance grows with the start value:
// a start of 5000 allows 0.5, while a start of 1 or less allows 0.0001.
TEST_P (KnobWheelStep, OneEventMovesAHundredthOfTheRangeInWholeIntervals)
{
    const auto& c = GetParam();
    BoundKnob bound (c.parameterId);
    const auto start = bound.knob.getValue();
    const auto tolerance = 1.0e-4 * std::max (1.0, std::abs (start));

    turnWheel (bound.knob, 1.0f);
    EXPECT_NEAR (bound.knob.getValue(), start + c.expectedStep, tolerance) << "wheel up";
    EXPECT_NEAR (bound.parameterValue(), bound.knob.getValue(), tolerance) << "parameter told before return";

    // The first event undoes the step up and the second goes one step below the start.
    turnWheel (bound.knob, -1.0f);
    turnWheel (bound.knob, -1.0f);
    EXPECT_NEAR (bound.knob.getValue(), start - c.expectedStep, tolerance) << "wheel down";
    EXPECT_NEAR (bound.parameterValue(), bound.knob.getValue(), tolerance);
}

TEST_P (KnobWheelStep, TinySmoothDeltaMovesAFullStep)
{
    const auto& c = GetParam();
    BoundKnob bound (c.parameterId);
    const auto start = bound.knob.getValue();

    // The step is counted per event and not scaled by the delta, so 0.0005 from a smooth device
    // must move as far as 1.0.
    turnWheel (bound.knob, 0.0005f, 0.0f, true);
    EXPECT_NEAR (bound.knob.getValue(), start + c.expectedStep, 1.0e-4 * std::max (1.0, std::abs (start)));
}

TEST_P (KnobWheelStep, StaysClampedAtEitherEnd)
{
    const auto& c = GetParam();
    BoundKnob bound (c.parameterId);

    for (const auto& [direction, end] :
         {std::pair{1.0f, bound.knob.getMaximum()}, std::pair{-1.0f, bound.knob.getMinimum()}})
    {
        bound.knob.setValue (end, juce::sendNotificationSync);

        for (int event = 0; event < 2; ++event)
        {
            turnWheel (bound.knob, direction);
            EXPECT_DOUBLE_EQ (bound.knob.getValue(), end) << "direction " << direction << ", event " << event;
        }
    }
}

// The steps are literals in each parameter's units, while the ranges come from the processor.
// Changing a parameter's range or interval means updating its step here.
INSTANTIATE_TEST_SUITE_P (
    EditorKnobs, KnobWheelStep,
    ::testing::Values (WheelStepCase{ParamIds::predelay, 2.5}, WheelStepCase{ParamIds::size, 0.2},
                       WheelStepCase{ParamIds::decay, 0.01}, WheelStepCase{ParamIds::lowCut, 6.0},
                       WheelStepCase{ParamIds::highCut, 172.0}, WheelStepCase{ParamIds::shimmerPitch, 0.24},
                       WheelStepCase{ParamIds::outGain, 0.2}));

// Rounding 0.02 to whole intervals gives zero, which would leave the knob stuck, so one interval
// is the smallest step.
TEST (OrvynKnob, StepBelowHalfAnIntervalStillMovesOneInterval)
{
    OrvynKnob knob;
    knob.setRange (0.0, 1.0, 0.5); // a hundredth of the range is 0.02 of an interval
    knob.setValue (0.0);

    turnWheel (knob, 1.0f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
}

// The range spans 8, so a step is 0.08 and 1.0 becomes 1.08. The delta of 3 must not triple it.
TEST (OrvynKnob, RangeWithoutIntervalMovesExactlyAHundredth)
{
    OrvynKnob knob;
    knob.setRange (-3.0, 5.0, 0.0);
    knob.setValue (1.0);

    turnWheel (knob, 3.0f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 1.08);
}

TEST (OrvynKnob, HorizontalOnlyWheelGetsTheFrameworkHandling)
{
    OrvynKnob knob;
    juce::Slider plain;

    for (juce::Slider* slider : {static_cast<juce::Slider*> (&knob), &plain})
    {
        slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider->setRange (0.0, 250.0, 0.01);
        slider->setValue (100.0);
        turnWheel (*slider, 0.0f, -0.4f);
    }

    // Without this check, two sliders that both ignored the event would pass the comparison below.
    EXPECT_NE (plain.getValue(), 100.0) << "the framework's handling moves a rotary slider sideways";
    EXPECT_DOUBLE_EQ (knob.getValue(), plain.getValue());
}

// A negative live value means there is none to show; zero itself is a valid live position.
TEST (OrvynKnob, StartsWithTheRandomizerInactive)
{
    const OrvynKnob knob;
    EXPECT_LT (knob.liveValue, 0.0f);
    EXPECT_EQ (knob.rndAmount, 0.0f);
}
} // namespace
