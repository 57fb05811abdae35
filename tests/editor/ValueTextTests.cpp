/*
 * Checks the text the editor's value boxes show and the numbers read back from typed text, calling
 * the ValueText functions directly with no editor or processor. Two tables drive it: each row
 * holds a plain function pointer, an input and the expected result, and one parameterised test
 * body per table makes the call and compares. Formatting is compared as exact strings, parsing as
 * doubles. A new case needs only a new row, provided the function fits the Formatter or Parser
 * signature.
 */
#include <gtest/gtest.h>

#include "editor/ValueText.h"

namespace
{
using Formatter = juce::String (*) (double);
using Parser = double (*) (const juce::String&);

// Fixes the lock argument so that the two-argument shimmerPitchText fits the one-argument
// Formatter pointer. Locked text is in whole semitones: 0.49 gives "0 st" and 0.5 gives "+1 st".
juce::String lockedPitch (double semitones)
{
    return ValueText::shimmerPitchText (semitones, true);
}
juce::String freePitch (double semitones)
{
    return ValueText::shimmerPitchText (semitones, false);
}

struct FormatCase
{
    const char* name;
    Formatter format;
    double value;
    // The whole string must match, including the space before a unit, the sign and the number of
    // decimals. Size, for example, has two decimals at 9.99 ("9.99x") and one from 10.0 ("10.0x").
    const char* expected;
};

// GoogleTest finds this operator by argument lookup and uses it to print the row as the test's
// parameter, so it must stay in the same namespace as FormatCase.
std::ostream& operator<< (std::ostream& out, const FormatCase& c)
{
    return out << c.name << " " << c.value;
}

class ValueTextFormat : public ::testing::TestWithParam<FormatCase>
{
};

// The rows pin rounding as well as units. Halves go away from zero: 20.5 must give "21 Hz", where
// rounding to even would give 20. The float 0.29f lies just below 0.29, so its percentage must be
// rounded to "29 %"; cutting off the decimals would give 28.
TEST_P (ValueTextFormat, ShowsTheValueInItsUnit)
{
    const auto& c = GetParam();
    EXPECT_EQ (c.format (c.value), juce::String (c.expected)) << c.name << " at " << c.value;
}

// printf rounding, signs, the kHz switch and the pitch-lock format at their edges.
INSTANTIATE_TEST_SUITE_P (
    Knobs, ValueTextFormat,
    ::testing::Values (FormatCase{"predelay", ValueText::predelayText, 0.0, "0.0 ms"},
                       FormatCase{"predelay", ValueText::predelayText, 12.5, "12.5 ms"},
                       FormatCase{"predelay", ValueText::predelayText, 0.05, "0.1 ms"},
                       FormatCase{"size", ValueText::sizeText, 1.0, "1.00x"},
                       FormatCase{"size", ValueText::sizeText, 9.99, "9.99x"},
                       FormatCase{"size", ValueText::sizeText, 10.0, "10.0x"},
                       FormatCase{"size", ValueText::sizeText, 12.0, "12.0x"},
                       FormatCase{"percent", ValueText::percentText, 0.5, "50 %"},
                       FormatCase{"percent", ValueText::percentText, 1.2, "120 %"},
                       FormatCase{"percent", ValueText::percentText, 0.0, "0 %"},
                       FormatCase{"percent", ValueText::percentText, (double)0.29f, "29 %"},
                       FormatCase{"percent", ValueText::percentText, 0.125, "13 %"},
                       FormatCase{"lowcut", ValueText::lowCutText, 20.0, "20 Hz"},
                       FormatCase{"lowcut", ValueText::lowCutText, 20.5, "21 Hz"},
                       FormatCase{"lowcut", ValueText::lowCutText, 21.5, "22 Hz"},
                       FormatCase{"highcut", ValueText::highCutText, 800.0, "800 Hz"},
                       FormatCase{"highcut", ValueText::highCutText, 999.0, "999 Hz"},
                       FormatCase{"highcut", ValueText::highCutText, 1000.0, "1.0 kHz"},
                       FormatCase{"highcut", ValueText::highCutText, 14000.0, "14.0 kHz"},
                       FormatCase{"highcut", ValueText::highCutText, 14500.0, "14.5 kHz"},
                       FormatCase{"mod", ValueText::modulationText, 2.0, "2.00 ms"},
                       FormatCase{"mod", ValueText::modulationText, 0.005, "0.01 ms"},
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
                       FormatCase{"outgain", ValueText::outputGainText, 0.0, "0.0 dB"},
                       FormatCase{"outgain", ValueText::outputGainText, 3.0, "+3.0 dB"},
                       FormatCase{"outgain", ValueText::outputGainText, -6.0, "-6.0 dB"},
                       FormatCase{"outgain", ValueText::outputGainText, 0.1, "+0.1 dB"},
                       FormatCase{"outgain", ValueText::outputGainText, -0.1, "-0.1 dB"},
                       FormatCase{"outgain", ValueText::outputGainText, 0.004, "0.0 dB"},
                       FormatCase{"outgain", ValueText::outputGainText, -0.01, "-0.0 dB"}));

struct ParseCase
{
    const char* name;
    Parser parse;
    // Raw text as a user would enter it, with or without a unit; the call turns it into a
    // temporary juce::String.
    const char* typed;
    double expected;
};

std::ostream& operator<< (std::ostream& out, const ParseCase& c)
{
    return out << c.name << " \"" << c.typed << "\"";
}

class ValueTextParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (ValueTextParse, ReadsTypedText)
{
    const auto& c = GetParam();
    // Allows a difference of a few units in the last place, enough for the scaling by 100 or 1000
    // but not for a wrong factor.
    EXPECT_DOUBLE_EQ (c.parse (c.typed), c.expected) << c.name << " reading \"" << c.typed << "\"";
}

// These parsers return a number for each text, even one without digits: "no number" gives 0.0. The
// unsigned one drops a minus sign ("-5" gives 5) and ignores a k ("1k" gives 1), while the
// high-cut one multiplies by 1000 for k or K. Percent divides by 100 whether or not the sign is
// typed, so "0.5" is half a percent, 0.005.
INSTANTIATE_TEST_SUITE_P (Knobs, ValueTextParse,
                          ::testing::Values (ParseCase{"unsigned", ValueText::parseUnsigned, "-5", 5.0},
                                             ParseCase{"unsigned", ValueText::parseUnsigned, "12.5 ms", 12.5},
                                             ParseCase{"unsigned", ValueText::parseUnsigned, "1k", 1.0},
                                             ParseCase{"unsigned", ValueText::parseUnsigned, "no number",
                                                       0.0},
                                             ParseCase{"percent", ValueText::parsePercent, "50", 0.5},
                                             ParseCase{"percent", ValueText::parsePercent, "50 %", 0.5},
                                             ParseCase{"percent", ValueText::parsePercent, "0.5", 0.005},
                                             ParseCase{"highcut", ValueText::parseHighCut, "2.5k", 2500.0},
                                             ParseCase{"highcut", ValueText::parseHighCut, "2.5 kHz", 2500.0},
                                             ParseCase{"highcut", ValueText::parseHighCut, "2.5K", 2500.0},
                                             ParseCase{"highcut", ValueText::parseHighCut, "900", 900.0},
                                             ParseCase{"highcut", ValueText::parseHighCut, "900 Hz", 900.0},
                                             ParseCase{"signed", ValueText::parseSigned, "+3", 3.0},
                                             ParseCase{"signed", ValueText::parseSigned, "-12 st", -12.0},
                                             ParseCase{"signed", ValueText::parseSigned, "-6.5 dB", -6.5}));
} // namespace
