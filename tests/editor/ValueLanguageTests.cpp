// SPDX-License-Identifier: GPL-3.0-or-later
// One value language: the same strings typed into the editor's value boxes and
// given to the renderer's --set give the same values, and the same refusals.

#include <stdexcept>

#include <gtest/gtest.h>

#include "Renderer.h"
#include "editor/TalvenoriscoAudioProcessorEditor.h"
#include "helpers/ProcessorFixture.h"
#include "processor/ParameterText.h"

namespace
{
using testing_helpers::getPlain;

constexpr float refused = -1.0e9f;

struct LanguageCase
{
    const char* id;
    const char* text;
    float expected; // or refused
};

std::ostream& operator<< (std::ostream& out, const LanguageCase& c)
{
    return out << c.id << " \"" << c.text << "\"";
}

/** The knob that shows a parameter, found where the layout puts it. */
juce::Slider& knobFor (juce::Component& editor, const juce::String& id)
{
    auto bounds = EditorLayout::outGainKnobBounds;

    for (int slot = 0; slot < numSlots; ++slot)
        if (id == slotParamIds[(size_t)slot])
            bounds = EditorLayout::knobBounds (slot);

    for (auto* child : editor.getChildren())
        if (auto* knob = dynamic_cast<juce::Slider*> (child); knob != nullptr && knob->getBounds() == bounds)
            return *knob;

    throw std::logic_error ("no knob for " + id.toStdString());
}

/** Types into the knob's value box as a user would. */
void typeInto (juce::Slider& knob, const juce::String& text)
{
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setText (text, juce::sendNotificationSync);
}

/** Gives the text to the renderer as --set, with the ID in lower case. */
bool setAsRenderer (TalvenoriscoAudioProcessor& processor, const LanguageCase& c)
{
    RenderOptions options;
    options.settings.push_back ({juce::String (c.id).toLowerCase(), c.text});

    try
    {
        applySettings (processor, options);
        return true;
    }
    catch (const RenderError&)
    {
        return false;
    }
}

class ValueLanguage : public ::testing::TestWithParam<LanguageCase>
{
};

TEST_P (ValueLanguage, TypedEntryAndSetAgree)
{
    const auto& c = GetParam();

    TalvenoriscoAudioProcessor typedInto;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (typedInto.createEditor());
    const auto before = getPlain (typedInto, c.id);
    typeInto (knobFor (*editor, c.id), c.text);

    TalvenoriscoAudioProcessor rendered;
    const bool accepted = setAsRenderer (rendered, c);

    if (c.expected == refused)
    {
        EXPECT_EQ (getPlain (typedInto, c.id), before) << c << ": typed entry changed the value";
        EXPECT_FALSE (accepted) << c << ": --set took it";
        EXPECT_EQ (getPlain (rendered, c.id), before) << c;
    }
    else
    {
        EXPECT_NEAR (getPlain (typedInto, c.id), c.expected, 1.0e-4f) << c << " typed";
        EXPECT_TRUE (accepted) << c << ": --set refused it";
        EXPECT_NEAR (getPlain (rendered, c.id), c.expected, 1.0e-4f) << c << " --set";
    }
}

// Every knob in the units its box shows and their usual spellings, plain
// numbers where they mean the same everywhere, and text no one can read.
INSTANTIATE_TEST_SUITE_P (
    EveryKnob, ValueLanguage,
    ::testing::Values (LanguageCase{"PREDELAY", "12.5 ms", 12.5f}, LanguageCase{"PREDELAY", "250ms", 250.0f},
                       LanguageCase{"PREDELAY", "0.1 s", 100.0f}, LanguageCase{"PREDELAY", "40", 40.0f},
                       LanguageCase{"PREDELAY", "12 kHz", refused}, LanguageCase{"SIZE", "2.5x", 2.5f},
                       LanguageCase{"SIZE", "12", 12.0f}, LanguageCase{"SIZE", "abc", refused},
                       LanguageCase{"SIZE", "", refused}, LanguageCase{"DECAY", "70 %", 0.7f},
                       LanguageCase{"FEEDBACK", "120%", 1.2f}, LanguageCase{"DIFFUSION", "25 %", 0.25f},
                       LanguageCase{"MIX", "55 %", 0.55f}, LanguageCase{"MIX", "55 Hz", refused},
                       LanguageCase{"LOWCUT", "150 Hz", 150.0f}, LanguageCase{"LOWCUT", "0.2k", 200.0f},
                       LanguageCase{"HIGHCUT", "12k", 12000.0f}, LanguageCase{"HIGHCUT", "12 kHz", 12000.0f},
                       LanguageCase{"HIGHCUT", "900", 900.0f}, LanguageCase{"HIGHCUT", "twelve", refused},
                       LanguageCase{"MOD", "3.25 ms", 3.25f}, LanguageCase{"WARP", "30 %", 0.3f},
                       LanguageCase{"SHIMMER_MIX", "10%", 0.1f}, LanguageCase{"SHIMMER_PITCH", "+7 st", 7.0f},
                       LanguageCase{"SHIMMER_PITCH", "-12", -12.0f},
                       LanguageCase{"SHIMMER_PITCH", "7 dB", refused},
                       LanguageCase{"OUTGAIN", "-3 dB", -3.0f}, LanguageCase{"OUTGAIN", "+3", 3.0f},
                       LanguageCase{"OUTGAIN", "3 dB more", refused}));

//==============================================================================
struct ValueLanguageBox : ::testing::Test
{
    TalvenoriscoAudioProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditor()};
};

TEST_F (ValueLanguageBox, AbcIsRefusedAndTheValueStays)
{
    testing_helpers::setPlain (processor, ParamIds::size, 3.3f);
    auto& knob = knobFor (*editor, ParamIds::size);

    typeInto (knob, "abc");

    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::size), 3.3f);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "3.30x");
}

// A plain number on a percentage: the box reads it as the percent it shows,
// the renderer as the fraction scripts have always given.
TEST_F (ValueLanguageBox, PlainNumbersOnPercentagesAreReadAsEachSideShowsThem)
{
    typeInto (knobFor (*editor, ParamIds::mix), "55");
    EXPECT_NEAR (getPlain (processor, ParamIds::mix), 0.55f, 1.0e-6f);

    TalvenoriscoAudioProcessor rendered;
    EXPECT_TRUE (setAsRenderer (rendered, {"MIX", "0.55", 0.55f}));
    EXPECT_NEAR (getPlain (rendered, ParamIds::mix), 0.55f, 1.0e-6f);
    EXPECT_FALSE (setAsRenderer (rendered, {"MIX", "55", 0.55f})) << "55 as a fraction is out of range";
}
} // namespace
