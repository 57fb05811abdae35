// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "StyleProbes.h"
#include "style/OrvynFader.h"

namespace
{
using style_probes::turnWheel;

/** A fader set up as the editor sets up its randomizer faders. */
void setUpAsRandomizer (juce::Slider& fader, double value)
{
    fader.setSliderStyle (juce::Slider::LinearHorizontal);
    fader.setRange (-1.0, 1.0, 0.01);
    fader.setValue (value);
}

struct FaderWheelCase
{
    double start;
    float deltaY;
    double expected;
};

std::ostream& operator<< (std::ostream& os, const FaderWheelCase& c)
{
    return os << "start " << c.start << ", deltaY " << c.deltaY;
}

class FaderWheelStep : public ::testing::TestWithParam<FaderWheelCase>
{
};

TEST_P (FaderWheelStep, MovesOnePercentagePointClamped)
{
    const auto& c = GetParam();
    OrvynFader fader;
    setUpAsRandomizer (fader, c.start);

    turnWheel (fader, c.deltaY);
    EXPECT_NEAR (fader.getValue(), c.expected, 1.0e-9) << "start " << c.start << ", deltaY " << c.deltaY;
}

INSTANTIATE_TEST_SUITE_P (
    RandomizerFader, FaderWheelStep,
    ::testing::Values (FaderWheelCase{0.0, 1.0f, 0.01}, FaderWheelCase{0.0, -1.0f, -0.01},
                       FaderWheelCase{0.0, 0.0001f, 0.01}, FaderWheelCase{0.5, 7.0f, 0.51},
                       FaderWheelCase{0.99, 1.0f, 1.0}, FaderWheelCase{1.0, 1.0f, 1.0},
                       FaderWheelCase{-1.0, -1.0f, -1.0}, FaderWheelCase{-0.99, -0.2f, -1.0}));

TEST (OrvynFader, NotifiesListenersBeforeReturning)
{
    OrvynFader fader;
    setUpAsRandomizer (fader, 0.0);
    auto notifiedValue = 0.0;
    fader.onValueChange = [&] { notifiedValue = fader.getValue(); };

    turnWheel (fader, 1.0f);
    EXPECT_NEAR (notifiedValue, 0.01, 1.0e-9);
}

TEST (OrvynFader, HorizontalOnlyWheelGetsTheFrameworkHandling)
{
    OrvynFader fader;
    juce::Slider plain;

    for (juce::Slider* slider : {static_cast<juce::Slider*> (&fader), &plain})
    {
        setUpAsRandomizer (*slider, 0.0);
        turnWheel (*slider, 0.0f, 0.3f);
    }

    EXPECT_NE (plain.getValue(), 0.0) << "the framework's handling moves a horizontal slider sideways";
    EXPECT_DOUBLE_EQ (fader.getValue(), plain.getValue());
}
} // namespace
