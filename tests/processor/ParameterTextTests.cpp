// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"
#include "processor/ParameterText.h"

namespace
{
using Formatter = juce::String (*) (double);

// Checks the conversion between parameter values and the text shown for them, in both directions.
// Two tables drive the free functions: one gives a value and its expected text, the other a typed
// text and the numbers it should give under each reading of a bare number. The HostText tests then
// go through a real processor, so they also cover the link between the parameters and those
// functions, including the pitch text that depends on the lock.
juce::String lockedPitch (double semitones)
{
    return ParameterText::shimmerPitchText (semitones, true);
}
// With lockedPitch, this fixes the lock argument so that the pitch text fits the one-argument
// Formatter type the table needs.
juce::String freePitch (double semitones)
{
    return ParameterText::shimmerPitchText (semitones, false);
}

// One value and the exact text it must give. Several cases share a name, so failures print the
// value too.
struct FormatCase
{
    const char* name;
    Formatter format;
    // A double, so a case can pass a float widened with its error: (double)0.29f is slightly off
    // 0.29 and must still read "29 %".
    double value;
    const char* expected;
};

// GoogleTest prints a test's parameter through this operator; without it a failure would show raw
// bytes.
std::ostream& operator<< (std::ostream& out, const FormatCase& c)
{
    return out << c.name << " " << c.value;
}

class ParameterTextFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P (ParameterTextFormat, ShowsTheValueInItsUnit)
{
    const auto& c = GetParam();
    // The expected text is wrapped in a juce::String so that the contents are compared, including
    // the sign and the spaces.
    EXPECT_EQ (c.format (c.value), juce::String (c.expected)) << c.name << " at " << c.value;
}

// printf rounding, signs, the kHz switch and the pitch-lock format at their edges.
INSTANTIATE_TEST_SUITE_P (
    Knobs, ParameterTextFormat,
    ::testing::Values (FormatCase{"predelay", ParameterText::predelayText, 0.0, "0.0 ms"},
                       FormatCase{"predelay", ParameterText::predelayText, 12.5, "12.5 ms"},
                       FormatCase{"predelay", ParameterText::predelayText, 0.05, "0.1 ms"},
                       FormatCase{"size", ParameterText::sizeText, 1.0, "1.00x"},
                       FormatCase{"size", ParameterText::sizeText, 9.99, "9.99x"},
                       FormatCase{"size", ParameterText::sizeText, 10.0, "10.0x"},
                       FormatCase{"size", ParameterText::sizeText, 12.0, "12.0x"},
                       FormatCase{"percent", ParameterText::percentText, 0.5, "50 %"},
                       FormatCase{"percent", ParameterText::percentText, 1.2, "120 %"},
                       FormatCase{"percent", ParameterText::percentText, 0.0, "0 %"},
                       FormatCase{"percent", ParameterText::percentText, (double)0.29f, "29 %"},
                       FormatCase{"percent", ParameterText::percentText, 0.125, "13 %"},
                       FormatCase{"lowcut", ParameterText::lowCutText, 20.0, "20 Hz"},
                       FormatCase{"lowcut", ParameterText::lowCutText, 20.5, "21 Hz"},
                       FormatCase{"lowcut", ParameterText::lowCutText, 21.5, "22 Hz"},
                       FormatCase{"highcut", ParameterText::highCutText, 800.0, "800 Hz"},
                       FormatCase{"highcut", ParameterText::highCutText, 999.0, "999 Hz"},
                       FormatCase{"highcut", ParameterText::highCutText, 1000.0, "1.0 kHz"},
                       FormatCase{"highcut", ParameterText::highCutText, 14000.0, "14.0 kHz"},
                       FormatCase{"highcut", ParameterText::highCutText, 14500.0, "14.5 kHz"},
                       FormatCase{"mod", ParameterText::modulationText, 2.0, "2.00 ms"},
                       FormatCase{"mod", ParameterText::modulationText, 0.005, "0.01 ms"},
                       FormatCase{"pitch free", freePitch, 12.0, "+12.00 st"},
                       FormatCase{"pitch free", freePitch, -7.0, "-7.00 st"},
                       FormatCase{"pitch free", freePitch, 0.01, "+0.01 st"},
                       FormatCase{"pitch free", freePitch, 0.004, "0.00 st"},
                       FormatCase{"pitch free", freePitch, -0.001, "-0.00 st"},
                       FormatCase{"pitch locked", lockedPitch, 12.0, "+12 st"},
                       FormatCase{"pitch locked", lockedPitch, -7.0, "-7 st"},
                       FormatCase{"pitch locked", lockedPitch, 0.49, "0 st"},
                       FormatCase{"pitch locked", lockedPitch, 0.5, "+1 st"},
                       FormatCase{"pitch locked", lockedPitch, -0.5, "-1 st"},
                       FormatCase{"outgain", ParameterText::outputGainText, 0.0, "0.0 dB"},
                       FormatCase{"outgain", ParameterText::outputGainText, 3.0, "+3.0 dB"},
                       FormatCase{"outgain", ParameterText::outputGainText, -6.0, "-6.0 dB"},
                       FormatCase{"outgain", ParameterText::outputGainText, 0.1, "+0.1 dB"},
                       FormatCase{"outgain", ParameterText::outputGainText, -0.1, "-0.1 dB"},
                       FormatCase{"outgain", ParameterText::outputGainText, 0.004, "0.0 dB"},
                       FormatCase{"outgain", ParameterText::outputGainText, -0.01, "-0.0 dB"},
                       FormatCase{"amount", ParameterText::amountText, 0.35, "+35%"},
                       FormatCase{"amount", ParameterText::amountText, -1.0, "-100%"},
                       FormatCase{"amount", ParameterText::amountText, 0.004, "0%"},
                       // A float amount rounded as the badge rounds it (in double it would read +28%).
                       FormatCase{"amount", ParameterText::amountText, (double)0.285f, "+29%"},
                       FormatCase{"switch", ParameterText::switchText, 1.0, "On"},
                       FormatCase{"switch", ParameterText::switchText, 0.0, "Off"}));

// A number that cannot be read is marked by this value in the tables.
constexpr double refused = -1.0e9;

// One typed text with two expected numbers, as a bare number on a percentage depends on who reads
// it: "55" on MIX is 0.55 as shown but 55 as stored.
struct ParseCase
{
    // Passed on as written. Some cases use lower case, such as "mix", to show that the lookup
    // ignores case.
    const char* id;
    const char* typed;
    double asShown;  // as a value box or a host reads it
    double asStored; // as the renderer reads it
};

std::ostream& operator<< (std::ostream& out, const ParseCase& c)
{
    return out << c.id << " \"" << c.typed << "\"";
}

// Tells three outcomes apart: a refusal that was expected, a refusal that was not, and a number to
// compare. The last argument names the reading in the failure message.
void expectReading (std::optional<double> reading, double expected, const ParseCase& c, const char* how)
{
    // Exact comparison is fine here, because refused is a marker copied from the table and never
    // computed.
    if (expected == refused)
        EXPECT_FALSE (reading.has_value()) << c << " " << how << " gave " << reading.value_or (0.0);
    else if (!reading.has_value())
        ADD_FAILURE() << c << " " << how << " was refused";
    else
        EXPECT_NEAR (*reading, expected, 1.0e-9) << c << " " << how;
}

class ParameterTextParse : public ::testing::TestWithParam<ParseCase>
{
};

// Reads the same text both ways. Results are not limited to the parameter's range: "-5" on
// PREDELAY gives -5, although its range starts at 0.
TEST_P (ParameterTextParse, ReadsTheUnitsItShowsAndRefusesTheRest)
{
    const auto& c = GetParam();
    using ParameterText::BareNumber;
    expectReading (ParameterText::fromText (c.id, c.typed, BareNumber::asShown), c.asShown, c, "as shown");
    expectReading (ParameterText::fromText (c.id, c.typed, BareNumber::asStored), c.asStored, c, "as stored");
}

// Units and their usual spellings, signs, and the one place the two readings
// differ: a plain number on a percentage.
INSTANTIATE_TEST_SUITE_P (
    Units, ParameterTextParse,
    ::testing::Values (
        ParseCase{"PREDELAY", "12.5 ms", 12.5, 12.5}, ParseCase{"PREDELAY", "250ms", 250.0, 250.0},
        ParseCase{"PREDELAY", "1 s", 1000.0, 1000.0}, ParseCase{"PREDELAY", "0.1s", 100.0, 100.0},
        ParseCase{"PREDELAY", "-5", -5.0, -5.0}, ParseCase{"PREDELAY", "12 kHz", refused, refused},
        ParseCase{"MOD", "2.5 MS", 2.5, 2.5}, ParseCase{"SIZE", "2.5x", 2.5, 2.5},
        ParseCase{"SIZE", "2.5 X", 2.5, 2.5}, ParseCase{"SIZE", "12", 12.0, 12.0},
        ParseCase{"SIZE", "abc", refused, refused}, ParseCase{"SIZE", "", refused, refused},
        ParseCase{"SIZE", "x", refused, refused}, ParseCase{"SIZE", ".5", 0.5, 0.5},
        ParseCase{"MIX", "55 %", 0.55, 0.55}, ParseCase{"MIX", "55%", 0.55, 0.55},
        ParseCase{"MIX", "55", 0.55, 55.0}, ParseCase{"MIX", "0.55", 0.0055, 0.55},
        ParseCase{"MIX", "55 Hz", refused, refused}, ParseCase{"MIX", "5 5", refused, refused},
        ParseCase{"FEEDBACK", "120 %", 1.2, 1.2}, ParseCase{"mix", "50 %", 0.5, 0.5},
        ParseCase{"LOWCUT", "150 hz", 150.0, 150.0}, ParseCase{"LOWCUT", "1k", 1000.0, 1000.0},
        ParseCase{"HIGHCUT", "12k", 12000.0, 12000.0}, ParseCase{"HIGHCUT", "12 kHz", 12000.0, 12000.0},
        ParseCase{"HIGHCUT", "2.5K", 2500.0, 2500.0}, ParseCase{"HIGHCUT", "900", 900.0, 900.0},
        ParseCase{"HIGHCUT", "900 Hz", 900.0, 900.0}, ParseCase{"HIGHCUT", "1e4", 10000.0, 10000.0},
        ParseCase{"HIGHCUT", "2e", refused, refused}, ParseCase{"HIGHCUT", "k12", refused, refused},
        ParseCase{"OUTGAIN", "-3 dB", -3.0, -3.0}, ParseCase{"OUTGAIN", "+3", 3.0, 3.0},
        ParseCase{"OUTGAIN", "3 dB more", refused, refused}, ParseCase{"SHIMMER_PITCH", "+7 st", 7.0, 7.0},
        ParseCase{"SHIMMER_PITCH", "-12", -12.0, -12.0},
        ParseCase{"SHIMMER_PITCH", "seven", refused, refused}, ParseCase{"SIZE_RND", "-35%", -0.35, -0.35},
        ParseCase{"SIZE_RND", "-35", -0.35, -35.0}, ParseCase{"FREEZE", "on", 1.0, 1.0},
        ParseCase{"freeze", "OFF", 0.0, 0.0}, ParseCase{"FREEZE", "1", 1.0, 1.0},
        ParseCase{"FREEZE", "0.5", refused, refused}, ParseCase{"LOUDNESS", "1", refused, refused}));

//==============================================================================
// What a host sees: every parameter's text, and reading it back.
class HostText : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so values set in one test do not reach the
    // next.
    TalvenoriscoAudioProcessor processor;
};

TEST_F (HostText, IsTheValueBoxTextAndReadsBackToTheSameValue)
{
    // A fixed seed keeps the sampled values the same from run to run, so a failure can be
    // repeated.
    juce::Random random (20261215);

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Must stop the test, since the pointer is used on the next line.
        ASSERT_NE (ranged, nullptr);
        const auto& id = ranged->paramID;

        for (int i = 0; i < 20; ++i)
        {
            // Going to the plain value and back puts the random position on the parameter's grid,
            // so the text and the plain value below describe the same setting.
            const auto normalised = ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat()));
            const auto plain = ranged->convertFrom0to1 (normalised);
            // A maximum length of 0 asks for the text uncut.
            const auto text = ranged->getText (normalised, 0);

            EXPECT_EQ (text, ParameterText::toText (id, plain)) << id;

            // The text is rounded for show, so it reads back to within its last digit.
            const auto readBack = ranged->convertFrom0to1 (ranged->getValueForText (text));
            const auto& range = ranged->getNormalisableRange();
            // Allows 0.6 % of the range. MIX shows whole percents, so its text can be off by 0.005
            // where 0.006 is allowed; HIGHCUT in kHz can be off by 50 Hz where about 103 is
            // allowed.
            EXPECT_NEAR (readBack, plain, (range.end - range.start) * 0.006f) << id << " \"" << text << "\"";
        }
    }
}

TEST_F (HostText, AbcIsRefusedAndTheValueStays)
{
    for (auto* parameter : processor.getParameters())
    {
        // Moves the parameter to a position other than its default, so a fall back to the default
        // would not pass as an unchanged value.
        parameter->setValueNotifyingHost (parameter->isBoolean() ? 1.0f : 0.37f);
        // Read back rather than assumed, because the parameter may snap 0.37 to its grid.
        const auto before = parameter->getValue();
        // getValueForText has to return a number even for text it cannot read. Returning the
        // current one means that a host which applies the result changes nothing.
        EXPECT_EQ (parameter->getValueForText ("abc"), before) << parameter->getName (64);
    }
}

TEST_F (HostText, PitchTextFollowsTheLock)
{
    auto* pitch = processor.apvts.getParameter (ParamIds::shimmerPitch);
    // Kept across the lock change: the same normalised pitch is formatted twice, so the difference
    // in text comes from the lock alone.
    const auto normalised = pitch->convertTo0to1 (3.4f);
    EXPECT_EQ (pitch->getText (normalised, 0), "+3.40 st");

    testing_helpers::setPlain (processor, ParamIds::shimmerPitchLock, 1.0f);
    // The lock is looked up when the text is made: 3.4 semitones now shows as the whole step, +3.
    EXPECT_EQ (pitch->getText (normalised, 0), "+3 st");
}

TEST_F (HostText, PercentagesReadAPlainNumberAsTheyShowIt)
{
    auto* mix = processor.apvts.getParameter (ParamIds::mix);
    // A host's text is read as shown, so "55" means 55 %. Read as stored it would be 55, far above
    // the control's top of 1.
    EXPECT_FLOAT_EQ (mix->convertFrom0to1 (mix->getValueForText ("55")), 0.55f);
    EXPECT_EQ (mix->getText (mix->convertTo0to1 (0.55f), 0), "55 %");
    EXPECT_EQ (mix->getLabel(), "") << "the unit is in the text; a label would be shown twice";
}
} // namespace
