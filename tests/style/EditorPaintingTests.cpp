// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <gtest/gtest.h>

#include "StyleProbes.h"
#include "style/EditorPainting.h"

namespace
{
using namespace EditorLayout;
using style_probes::makeCanvas;
using style_probes::nearestOf;

constexpr juce::uint32 amber = 0xFFFAA450, violet = 0xFFC084FC, bright = 0xFFF1F5F9;

//==============================================================================
struct InfoCase
{
    const char* name;
    std::function<void (EditorPaintState&)> setUp;
    juce::String title;
    juce::String textStart;
};

std::ostream& operator<< (std::ostream& os, const InfoCase& c)
{
    return os << c.name;
}

EditorPaintState hovering (int code)
{
    EditorPaintState state;
    state.hoverTarget = code;
    state.programName = "03. Angelic Cathedral";
    state.liveValues.fill (0.5f);
    return state;
}

class InfoPanel : public ::testing::TestWithParam<InfoCase>
{
};

TEST_P (InfoPanel, ChoosesTitleAndTextByWhatIsHovered)
{
    const auto& c = GetParam();
    auto state = hovering (hoverNothing);
    c.setUp (state);

    EXPECT_EQ (infoTitleFor (state), c.title) << c;
    EXPECT_TRUE (infoTextFor (state).startsWith (c.textStart)) << c << ": " << infoTextFor (state);
}

std::function<void (EditorPaintState&)> code (int hoverCode)
{
    return [hoverCode] (EditorPaintState& s) { s.hoverTarget = hoverCode; };
}

std::function<void (EditorPaintState&)> randomizer (int slot, float amount, float live)
{
    return [=] (EditorPaintState& s)
    {
        s.hoverTarget = hoverRandomizer;
        s.hoveredRandomizer = slot;

        if (slot >= 0 && slot < numSlots)
        {
            s.faderValues[(size_t)slot] = amount;
            s.liveValues[(size_t)slot] = live;
        }
    };
}

INSTANTIATE_TEST_SUITE_P (
    HoverCodes, InfoPanel,
    ::testing::Values (
        InfoCase{"randomizer, no slot", randomizer (-1, 0.0f, 0.0f), "ATTENURANDOMIZER",
                 "Range: -100% to +100%\n"},
        InfoCase{"randomizer, slot past the last", randomizer (numSlots, 0.0f, 0.0f), "ATTENURANDOMIZER",
                 "Range: -100% to +100%\n"},
        InfoCase{"mix randomizer", randomizer (5, -0.35f, 0.42f), "MIX RND",
                 "-35% BIMODAL CHAOS\nLive Value: 0.42\n"},
        InfoCase{"predelay randomizer off", randomizer (0, 0.0f, -1.0f), "PRE-DELAY RND",
                 "0% DETERMINISTIC\nLive Value: -1.00\n"},
        InfoCase{"predelay randomizer rounds to off", randomizer (0, 0.004f, 3.0f), "PRE-DELAY RND",
                 "0% DETERMINISTIC\nLive Value: 3.00\n"},
        InfoCase{"shift randomizer halfway", randomizer (11, 0.025f, 250.0f), "SHIFT (ST) RND",
                 "+3% GAUSSIAN BLOOM\nLive Value: 250.00\n"},
        InfoCase{"warp randomizer full negative", randomizer (9, -1.0f, -12.0f), "WARP/DRIFT RND",
                 "-100% BIMODAL CHAOS\nLive Value: -12.00\n"},
        InfoCase{"low cut randomizer one step", randomizer (6, 0.01f, 144.5f), "LOW CUT RND",
                 "+1% GAUSSIAN BLOOM\nLive Value: 144.50\n"},
        InfoCase{"zero all", code (hoverZeroAll), "ZERO ALL RND", ""},
        InfoCase{"padlock locked",
                 [] (EditorPaintState& s)
                 {
                     s.hoverTarget = hoverPitchLock;
                     s.pitchLocked = true;
                 },
                 "PITCH QUANTIZE LOCK", "State: LOCKED"},
        InfoCase{"padlock unlocked", code (hoverPitchLock), "PITCH QUANTIZE LOCK", "State: UNLOCKED"},
        InfoCase{"preset pill", code (hoverPresetName), "FACTORY PRESET", "Preset: 03. Angelic Cathedral\n"},
        InfoCase{"previous arrow", code (hoverPreviousPreset), "FACTORY PRESET",
                 "Preset: 03. Angelic Cathedral\n"},
        InfoCase{"next arrow", code (hoverNextPreset), "FACTORY PRESET", "Preset: 03. Angelic Cathedral\n"}));

TEST (InfoPanel, AnyOtherCodeShowsThePluginsNameAndItsOwnText)
{
    const auto defaultText = infoTextFor (hovering (hoverNothing));

    for (int hoverCode : {(int)hoverNothing, hoverNextPreset + 1, -1})
    {
        EXPECT_EQ (infoTitleFor (hovering (hoverCode)), juce::String (JucePlugin_Name).toUpperCase())
            << hoverCode;
        EXPECT_EQ (infoTextFor (hovering (hoverCode)), defaultText) << hoverCode;
    }

    for (int hoverCode = hoverFirstKnob; hoverCode <= hoverNextPreset; ++hoverCode)
        EXPECT_NE (infoTextFor (hovering (hoverCode)), defaultText) << hoverCode;
}

TEST (InfoPanel, ZeroAllTextCountsEveryRandomizer)
{
    EXPECT_TRUE (infoTextFor (hovering (hoverZeroAll)).contains ("all " + juce::String (numSlots) + " "));
}

TEST (InfoPanel, StaticTextsAreWholeAndTheUnlockedOneHoldsAnEmDash)
{
    const auto unlocked = infoTextFor (hovering (hoverPitchLock));
    EXPECT_TRUE (unlocked.containsChar ((juce::juce_wchar)0x2014));

    // Every text is shown whole: no placeholder or truncated entries
    for (int hoverCode = hoverFirstKnob; hoverCode <= hoverReverse; ++hoverCode)
        EXPECT_GT (infoTextFor (hovering (hoverCode)).length(), 90) << "code " << hoverCode;

    EXPECT_TRUE (infoTextFor (hovering (knobHoverCode (shimmerMixSlot)))
                     .endsWith ("At 0%, engine is 100% bit-clean Lexicon hall."));
    EXPECT_TRUE (infoTextFor (hovering (knobHoverCode (feedbackSlot)))
                     .endsWith ("100%+ drives controlled self-oscillation."));
}

//==============================================================================
// A badge drawn for a fader at x 15, y 0, width 88: the box spans x 34..84, y 19.5..37.
juce::Image renderBadge (float amount)
{
    auto image = makeCanvas (118, 40);
    juce::Graphics g (image);
    drawRandomizerBadge (g, 15.0f, 0.0f, 88.0f, amount);
    return image;
}

struct BadgeCase
{
    float amount;
    juce::uint32 labelColour;
    float sameLabelAs;
};

std::ostream& operator<< (std::ostream& os, const BadgeCase& c)
{
    return os << "amount " << c.amount;
}

class RandomizerBadge : public ::testing::TestWithParam<BadgeCase>
{
};

TEST_P (RandomizerBadge, LabelTakesTheSignColourAndRoundsHalfAway)
{
    const auto& c = GetParam();
    const auto image = renderBadge (c.amount);

    const auto label = style_probes::brightestPixelIn (image, {36, 21, 46, 15});
    EXPECT_EQ (nearestOf (label, {amber, violet, bright}), c.labelColour) << "amount " << c.amount;
    EXPECT_TRUE (style_probes::sameImages (image, renderBadge (c.sameLabelAs)))
        << "amount " << c.amount << " against " << c.sameLabelAs;

    // Both glyphs, whatever the amount: the U's bottom and the bell's top
    EXPECT_EQ (nearestOf (image.getPixelAt (24, 31), {amber, violet, 0xFF000000}), violet);
    EXPECT_EQ (nearestOf (image.getPixelAt (94, 22), {amber, violet, 0xFF000000}), amber);
    EXPECT_EQ (image.getPixelAt (40, 34).getARGB(), 0xFF09060Bu) << "badge box";
}

INSTANTIATE_TEST_SUITE_P (
    Amounts, RandomizerBadge,
    ::testing::Values (BadgeCase{0.0f, bright, -0.004f}, BadgeCase{0.004f, bright, 0.0f},
                       BadgeCase{0.01f, amber, 0.0099f}, BadgeCase{0.025f, amber, 0.03f},
                       BadgeCase{-0.025f, violet, -0.03f}, BadgeCase{-0.35f, violet, -0.3501f},
                       BadgeCase{-1.0f, violet, -0.999f}, BadgeCase{1.0f, amber, 0.996f}));

TEST (RandomizerBadge, DifferentPercentagesLookDifferent)
{
    EXPECT_FALSE (style_probes::sameImages (renderBadge (0.02f), renderBadge (0.03f)));
    EXPECT_FALSE (style_probes::sameImages (renderBadge (0.0f), renderBadge (0.01f)));
}

TEST (RandomizerBadge, LeavesTheGraphicsStateAsItFoundIt)
{
    auto image = makeCanvas (118, 60);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xFF123456));
    drawRandomizerBadge (g, 15.0f, 0.0f, 88.0f, -0.5f);
    g.fillRect (0, 45, 118, 15);

    EXPECT_EQ (image.getPixelAt (50, 50).getARGB(), 0xFF123456u);
}

//==============================================================================
struct PaintProbe
{
    const char* name;
    std::function<void (EditorPaintState&)> setUp;
    int x, y;
    juce::uint32 colour;
};

std::ostream& operator<< (std::ostream& os, const PaintProbe& p)
{
    return os << p.name;
}

class EditorSurface : public ::testing::TestWithParam<PaintProbe>
{
};

TEST_P (EditorSurface, PaintsTheStateAtItsPlace)
{
    const auto& p = GetParam();
    auto state = hovering (hoverNothing);
    p.setUp (state);

    auto image = makeCanvas (940, 490);
    {
        juce::Graphics g (image);
        paintEditor (g, state);
    }

    EXPECT_EQ (style_probes::hex (image.getPixelAt (p.x, p.y)), style_probes::hex (juce::Colour (p.colour)))
        << p << " at (" << p.x << ", " << p.y << ")";
}

void nothing (EditorPaintState&) {}

std::function<void (EditorPaintState&)> flag (bool EditorPaintState::*member)
{
    return [member] (EditorPaintState& s) { s.*member = true; };
}

std::function<void (EditorPaintState&)> activeRandomizers (int count, bool pillHovered)
{
    return [=] (EditorPaintState& s)
    {
        for (int slot = 0; slot < count; ++slot)
            s.faderValues[(size_t)slot] = slot % 2 == 0 ? 0.01f : -0.5f;

        s.zeroAllHovered = pillHovered;
    };
}

std::function<void (EditorPaintState&)> padlock (bool locked, bool hovered)
{
    return [=] (EditorPaintState& s)
    {
        s.pitchLocked = locked;
        s.lockHovered = hovered;
    };
}

INSTANTIATE_TEST_SUITE_P (
    Probes, EditorSurface,
    ::testing::Values (
        PaintProbe{"background", nothing, 5, 5, 0xFF100A12},
        PaintProbe{"background between badges", nothing, 30, 248, 0xFF100A12},
        PaintProbe{"header", nothing, 400, 50, 0xFF161117},
        PaintProbe{"logo separator", nothing, 144, 30, 0xFF3D1C16},
        PaintProbe{"info panel", nothing, 742, 200, 0xFF161117},
        PaintProbe{"info divider", nothing, 800, 96, 0xFF3D1C16},
        PaintProbe{"output panel", nothing, 742, 400, 0xFF161117},
        PaintProbe{"preset pill", nothing, 490, 25, 0xFF140E15},
        PaintProbe{"preset pill hovered", flag (&EditorPaintState::presetHovered), 490, 25, 0xFF241622},
        PaintProbe{"preset pill, arrow hovered", flag (&EditorPaintState::prevHovered), 490, 25, 0xFF140E15},
        PaintProbe{"previous arrow", nothing, 465, 27, 0xFF1B1118},
        PaintProbe{"previous arrow hovered", flag (&EditorPaintState::prevHovered), 465, 27, 0xFF3A1D2E},
        PaintProbe{"previous arrow, pill hovered", flag (&EditorPaintState::presetHovered), 465, 27,
                   0xFF1B1118},
        PaintProbe{"next arrow", flag (&EditorPaintState::prevHovered), 671, 27, 0xFF1B1118},
        PaintProbe{"next arrow hovered", flag (&EditorPaintState::nextHovered), 671, 27, 0xFF3A1D2E},
        PaintProbe{"randomizer pill off", nothing, 833, 27, 0xFF120C14},
        PaintProbe{"randomizer pill off, hovered", activeRandomizers (0, true), 833, 27, 0xFF120C14},
        PaintProbe{"randomizer pill active", activeRandomizers (1, false), 833, 27, 0xFF22131D},
        PaintProbe{"randomizer pill active, hovered", activeRandomizers (3, true), 833, 27, 0xFF3A1D2E},
        PaintProbe{"upper badge, column 0", nothing, 56, 248, 0xFF09060B},
        PaintProbe{"upper badge, column 2", nothing, 292, 248, 0xFF09060B},
        PaintProbe{"lower badge, column 5", nothing, 646, 458, 0xFF09060B},
        PaintProbe{"padlock unlocked", padlock (false, false), 710, 319, 0xFF140E15},
        PaintProbe{"padlock unlocked, hovered", padlock (false, true), 710, 319, 0xFF1E1820},
        PaintProbe{"padlock locked", padlock (true, false), 710, 319, 0xFF180F18},
        PaintProbe{"padlock locked, hovered", padlock (true, true), 710, 319, 0xFF25151E},
        PaintProbe{"padlock case unlocked", padlock (false, false), 702, 320, 0xFFF1F5F9},
        PaintProbe{"padlock case unlocked, hovered", padlock (false, true), 702, 320, 0xFFFFFFFF},
        PaintProbe{"padlock case locked", padlock (true, false), 702, 320, 0xFFC084FC},
        PaintProbe{"padlock case locked, hovered", padlock (true, true), 702, 320, 0xFFE9D5FF}));

TEST (EditorSurface, PadlockShackleClosesOnlyWhenLocked)
{
    // The right leg of the shackle runs down x = 707 from y 312.8 to 315.5
    for (const auto locked : {false, true})
    {
        EditorPaintState state;
        state.pitchLocked = locked;
        auto image = makeCanvas (940, 490);
        {
            juce::Graphics g (image);
            paintEditor (g, state);
        }

        const auto leg =
            nearestOf (image.getPixelAt (707, 314), {0xFFF1F5F9, 0xFFC084FC, 0xFF140E15, 0xFF180F18});
        EXPECT_EQ (leg, locked ? 0xFFC084FCu : 0xFF140E15u) << (locked ? "locked" : "unlocked");
    }
}
} // namespace
