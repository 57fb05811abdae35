// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "editor/DesktopScale.h"

namespace
{
// An empty scale means that the text must give no scale at all, which is different from a scale of
// 1.
struct ScaleCase
{
    const char* text;
    std::optional<double> scale;
};

// GoogleTest finds this operator by argument-dependent lookup when it prints a parameter, so it
// has to stay in the same namespace as ScaleCase.
std::ostream& operator<< (std::ostream& os, const ScaleCase& c)
{
    // Test names must stay on one line.
    return os << '"' << juce::String (c.text).replace ("\n", "\\n").replace ("\t", "\\t") << '"';
}

struct GdkScale : ::testing::TestWithParam<ScaleCase>
{
};

TEST_P (GdkScale, IsAWholeNumberFromOneToEight)
{
    EXPECT_EQ (DesktopScale::fromGdkScale (GetParam().text), GetParam().scale) << GetParam();
}

// Whitespace around the number is ignored, and 1 and 8 are the accepted ends of the range.
// Fractions, signs, words and 0 or 9 give no scale rather than being rounded or clamped.
INSTANTIATE_TEST_SUITE_P (Values, GdkScale,
                          ::testing::Values (ScaleCase{"2", 2.0}, ScaleCase{" 1\n", 1.0}, ScaleCase{"8", 8.0},
                                             ScaleCase{"", {}}, ScaleCase{"0", {}}, ScaleCase{"9", {}},
                                             ScaleCase{"1.5", {}}, ScaleCase{"-2", {}},
                                             ScaleCase{"two", {}}));

struct XftDpi : ::testing::TestWithParam<ScaleCase>
{
};

TEST_P (XftDpi, IsTheDpiOverNinetySix)
{
    EXPECT_EQ (DesktopScale::fromXResources (GetParam().text), GetParam().scale) << GetParam();
}

// 192 / 96 gives 2.0 and 144 / 96 gives 1.5, the latter found on the second line of the text. A
// missing, non-numeric, zero or huge value gives no scale, and "Xft.dpinot" shows that the
// resource name must match in full.
INSTANTIATE_TEST_SUITE_P (
    Resources, XftDpi,
    ::testing::Values (ScaleCase{"Xft.dpi:\t192\n", 2.0}, ScaleCase{"Xft.antialias:\t1\nXft.dpi: 144\n", 1.5},
                       ScaleCase{"Xft.dpi:96", 1.0}, ScaleCase{"*background:\t#000000\n", {}},
                       ScaleCase{"Xft.dpi:\t\n", {}}, ScaleCase{"Xft.dpi:\tlarge\n", {}},
                       ScaleCase{"Xft.dpi:\t0\n", {}}, ScaleCase{"Xft.dpi:\t100000\n", {}},
                       ScaleCase{"Xft.dpinot:\t192\n", {}}, ScaleCase{"", {}}));
} // namespace
