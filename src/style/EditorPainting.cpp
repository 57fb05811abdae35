// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorPainting.h"

#include <iterator>
#include <vector>

#include "DrawingHelpers.h"
#include "Palette.h"
#include "processor/ParameterText.h"

namespace
{
using namespace EditorLayout;

const char* const slotNames[numSlots] = {"PRE-DELAY",  "SIZE",       "DECAY",       "FEEDBACK",
                                         "DIFFUSION",  "MIX",        "LOW CUT",     "HIGH CUT",
                                         "MODULATION", "WARP/DRIFT", "SHIMMER MIX", "SHIFT (ST)"};

struct InfoEntry
{
    const char* title;
    const char* text;
};

// Info panel entries of the controls in hover code order: the twelve slot knobs, FREEZE, OUTPUT GAIN
// and REVERSE
const InfoEntry controlInfo[] = {
    {"PRE-DELAY",
     "Range: 0 to 250 ms\n\nTemporal separation of transient from wash. Decouples dry attack from the "
     "diffuse reverberant bloom."},
    {"ROOM SIZE",
     "Range: 0.1x to 20.0x\n\nMultiplies FDN prime delay line geometry. Scales acoustic volume from "
     "tight tiled chamber to boundless cosmic void."},
    {"DECAY (RT60)",
     "Range: 0.10 to 0.99\n\nLoop feedback energy retention. Controls reverberation tail duration "
     "from crisp slapback to endless sustained mist."},
    {"DRIVE / FEEDBACK",
     "Range: 0% to 120%\n\nADAA soft-saturation drive with 95Hz body resonance and dynamic "
     "power-rail sag. 100%+ drives controlled self-oscillation."},
    {"DIFFUSION",
     "Range: 0.00 to 1.00\n\nSmears discrete delay reflections into an acoustic cloud via 4 input "
     "all-pass stages and 8 in-loop diffusers."},
    {"DRY / WET MIX",
     "Range: 0% to 100%\n\nConstant-power crossfade between the dry unprocessed input signal and "
     "the wet reverberant cloud."},
    {"LOW CUT (HPF)",
     "Range: 20 to 600 Hz\n\n1-pole compounding high-pass damping in the recirculating tank. "
     "Scrubs low-frequency mud and thins reflection body."},
    {"HIGH CUT (LPF)",
     "Range: 800 to 18k Hz\n\n1-pole compounding low-pass damping in the recirculating tank. "
     "Emulates air absorption down to dark vintage tape gloom."},
    {"MODULATION", "Range: 0.0 to 5.0 ms\n\nStereo multi-tap delay line excursion. Imparts rich chorusing, "
                   "dimensional width, and eliminates static room modes."},
    {"WARP / DRIFT", "Range: 0.00 to 1.00\n\nMulti-scale analog tape transport simulation: prime motor wow, "
                     "scrape flutter, azimuth weave, and capstan drag."},
    {"SHIMMER MIX",
     "Range: 0% to 100%\n\nSends loop energy into 8 parallel pitch transposing delay heads. At 0%, "
     "engine is 100% bit-clean Lexicon hall."},
    {"SHIFT (ST)",
     "Range: -12 to +12 st\n\nCubic Hermite pitch transposition. Sets intervals from sub-octave drone "
     "(-12) to celestial shimmer (+12)."},
    {"FREEZE",
     "Infinite Latch\n\nLocks input and sets recirculation gain to unity. Traps current acoustic texture "
     "in infinite lossless suspension."},
    {"OUTPUT GAIN",
     "Range: -12 to +12 dB\n\nSymmetric master output level trim (0 dB = Unity). Calibrates final "
     "volume before DAW bus routing."},
    {"REVERSE",
     "Performance Switch\n\nSize-scaled windowed time-reversal engine. Flips decaying transients into "
     "exponential backward swells."},
};

static_assert (std::size (controlInfo) == hoverReverse - hoverFirstKnob + 1, "one entry per control");

using DrawingHelpers::consolasBold;
using DrawingHelpers::roundedStroke;
using DrawingHelpers::segoe;

using ParameterText::amountPercent;
using ParameterText::amountText;

void fillAndStroke (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour fill,
                    juce::Colour outline, float thickness)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (outline);
    g.drawRoundedRectangle (area, cornerSize, thickness);
}

/** A single line, vertically centred and flush left, never shortened with an ellipsis. */
void drawCentredLeft (juce::Graphics& g, const juce::String& text, float x, float y, float width,
                      float height)
{
    g.drawText (text, juce::Rectangle<float> (x, y, width, height), juce::Justification::centredLeft, false);
}

void drawHeader (juce::Graphics& g)
{
    fillAndStroke (g, {20.0f, 10.0f, 900.0f, 48.0f}, 5.0f, Palette::panel, Palette::panelOutline, 1.5f);

    // Logo with a faint violet shadow
    g.setFont (segoe (19.5f, juce::Font::bold));
    g.setColour (Palette::violetShadow);
    drawCentredLeft (g, "Orvyn", 37.0f, 15.0f, 75.0f, 40.0f);
    drawCentredLeft (g, "Drav", 83.0f, 15.0f, 65.0f, 40.0f);
    g.setColour (Palette::brightText);
    drawCentredLeft (g, "Orvyn", 36.0f, 14.0f, 75.0f, 40.0f);
    g.setColour (Palette::violet);
    drawCentredLeft (g, "Drav", 82.0f, 14.0f, 65.0f, 40.0f);

    g.setColour (Palette::panelOutline);
    g.fillRect (juce::Rectangle<float> (144.0f, 18.0f, 1.0f, 32.0f));

    // Title with its amber shadow
    g.setFont (consolasBold (21.0f));
    g.setColour (Palette::amberShadow);
    drawCentredLeft (g, "TALVENORISCO", 161.0f, 15.0f, 180.0f, 38.0f);
    g.setColour (Palette::amber);
    drawCentredLeft (g, "TALVENORISCO", 160.0f, 14.0f, 180.0f, 38.0f);

    // TV1 badge
    fillAndStroke (g, zoomBadgeArea.toFloat(), 3.5f, Palette::hoverFill, Palette::plum, 1.2f);
    g.setFont (consolasBold (11.5f));
    g.setColour (Palette::lavender);
    g.drawText ("TV1", zoomBadgeArea, juce::Justification::centred, false);
}

void drawPresetArrow (juce::Graphics& g, juce::Rectangle<float> box, const char* glyph, bool hovered)
{
    fillAndStroke (g, box, 3.0f, hovered ? Palette::arrowHoverFill : Palette::arrowFill,
                   hovered ? Palette::amber : Palette::panelOutline, 1.0f);
    g.setFont (consolasBold (12.0f));
    g.setColour (hovered ? Palette::amber : Palette::neutral);
    g.drawText (glyph, box, juce::Justification::centred, false);
}

void drawPresetSelector (juce::Graphics& g, const EditorPaintState& state)
{
    juce::Graphics::ScopedSaveState saved (g);

    fillAndStroke (g, presetBarArea.toFloat(), 4.0f,
                   state.presetHovered ? Palette::presetHoverFill : Palette::capFill,
                   state.presetHovered ? Palette::violet : Palette::panelOutline, 1.2f);

    drawPresetArrow (g, previousArrowArea.reduced (2).toFloat(), "<", state.prevHovered);
    drawPresetArrow (g, nextArrowArea.reduced (2).toFloat(), ">", state.nextHovered);

    g.setFont (consolasBold (12.0f));
    g.setColour (state.presetHovered ? Palette::amber : Palette::brightText);
    g.drawFittedText (state.programName, presetNameArea(), juce::Justification::centred, 1);
}

int countActiveRandomizers (const EditorPaintState& state)
{
    return (int)std::count_if (state.faderValues.begin(), state.faderValues.end(),
                               [] (float value) { return std::abs (value) > 0.005f; });
}

void drawRandomizerPill (juce::Graphics& g, const EditorPaintState& state)
{
    const auto pill = zeroAllArea.toFloat();
    const auto active = countActiveRandomizers (state);

    if (active == 0)
    {
        fillAndStroke (g, pill, 3.5f, Palette::pillIdleFill, Palette::badgeOutline, 1.0f);
        g.setFont (consolasBold (10.0f));
        g.setColour (Palette::dimText);
        g.drawText ("RND: OFF", pill, juce::Justification::centred, false);
        return;
    }

    const auto hovered = state.zeroAllHovered;
    fillAndStroke (g, pill, 3.5f, hovered ? Palette::arrowHoverFill : Palette::pillActiveFill,
                   hovered ? Palette::amber : Palette::rust, 1.2f);
    g.setFont (consolasBold (10.5f));
    g.setColour (hovered ? Palette::amber : Palette::brightText);
    g.drawText ("ZERO [" + juce::String (active) + "]", pill, juce::Justification::centred, false);
}

void drawInfoPanel (juce::Graphics& g, const EditorPaintState& state)
{
    const auto& panel = infoPanelArea;
    fillAndStroke (g, panel.toFloat(), 5.0f, Palette::panel, Palette::panelOutline, 1.5f);
    g.setFont (segoe (12.0f, juce::Font::bold));
    g.setColour (Palette::amber);
    g.drawFittedText ("SYSTEM TELEMETRY", panel.withTrimmedTop (10).withHeight (16),
                      juce::Justification::centred, 1);

    const auto title = infoTitleFor (state);
    const auto text = infoTextFor (state);

    g.setColour (Palette::panelOutline);
    g.fillRect (panel.reduced (8, 0).withTrimmedTop (28).withHeight (1).toFloat());

    g.setFont (segoe (16.5f, juce::Font::bold));
    g.setColour (Palette::amber);
    const auto textColumn = panel.withTrimmedLeft (10).withTrimmedRight (8);
    g.drawText (title, textColumn.withTrimmedTop (32).withHeight (24).toFloat(), juce::Justification::left,
                false);

    g.setColour (Palette::white);
    layOutInfoText (text).draw (g);
}

/** The lines of a glyph arrangement, top to bottom: each line's first glyph index and glyph count. */
std::vector<juce::Range<int>> linesOf (juce::GlyphArrangement& glyphs)
{
    std::vector<juce::Range<int>> lines;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        if (lines.empty() ||
            glyphs.getGlyph (i).getBaselineY() != glyphs.getGlyph (lines.back().getStart()).getBaselineY())
            lines.push_back ({i, i});

        lines.back().setEnd (i + 1);
    }

    return lines;
}

/** Cuts a laid-out text after its last line that ends inside the area, and ends
    that line with an ellipsis.
*/
void cutWithEllipsis (juce::GlyphArrangement& glyphs, const juce::Font& font, juce::Rectangle<float> area)
{
    const auto lines = linesOf (glyphs);
    auto kept = lines.size();

    while (
        kept > 0 &&
        glyphs.getBoundingBox (lines[kept - 1].getStart(), lines[kept - 1].getLength(), false).getBottom() >
            area.getBottom())
        --kept;

    if (kept == lines.size())
        return;

    glyphs.removeRangeOfGlyphs (lines[kept].getStart(), -1);

    if (kept == 0)
        return;

    const auto& last = lines[kept - 1];
    juce::String lineText;

    for (int i = last.getStart(); i < last.getEnd(); ++i)
        lineText << juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    const auto first = glyphs.getGlyph (last.getStart()); // a copy: the glyph is removed next
    glyphs.removeRangeOfGlyphs (last.getStart(), -1);
    glyphs.addCurtailedLineOfText (font, lineText.trimEnd() + juce::String::charToString (0x2026),
                                   first.getLeft(), first.getBaselineY(), area.getRight() - first.getLeft(),
                                   true);
}
} // namespace

juce::GlyphArrangement layOutInfoText (const juce::String& text)
{
    // The framework lays a text with line breaks out without its line limit, so
    // the limit is kept here: first in the design's size, then a little smaller,
    // and last cut with an ellipsis.
    constexpr float designHeight = 13.5f, smallestHeight = 12.0f;
    constexpr int maximumLines = 7;
    const auto area = infoTextArea().toFloat();

    juce::GlyphArrangement glyphs;
    auto font = segoe (designHeight, juce::Font::plain);

    for (auto height = designHeight; height >= smallestHeight; height -= 0.5f)
    {
        font = segoe (height, juce::Font::plain);
        glyphs.clear();
        glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              juce::Justification::topLeft, maximumLines);

        if (glyphs.getBoundingBox (0, -1, false).getBottom() <= area.getBottom())
            return glyphs;
    }

    cutWithEllipsis (glyphs, font, area);
    return glyphs;
}

namespace
{
void drawOutputPanel (juce::Graphics& g)
{
    fillAndStroke (g, outputPanelArea.toFloat(), 5.0f, Palette::panel, Palette::panelOutline, 1.5f);
}

void drawColumnLabel (juce::Graphics& g, const juce::String& label, juce::Rectangle<int> area)
{
    g.setFont (consolasBold (14.5f));
    g.setColour (Palette::white);
    g.drawFittedText (label, area, juce::Justification::centred, 1);
}

/** Each slot's column label above its knob and its badge under its fader. */
void drawSlotLabelsAndBadges (juce::Graphics& g, const EditorPaintState& state)
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        drawColumnLabel (g, slotNames[slot], columnLabelArea (slot));

        const auto fader = faderBounds (slot).toFloat();
        drawRandomizerBadge (g, fader.getX(), fader.getY(), fader.getWidth(),
                             state.faderValues[(size_t)slot]);
    }
}

struct PadlockColours
{
    juce::Colour fill, outline;
    float thickness;
    juce::Colour glyph;
};

PadlockColours padlockColours (bool locked, bool hovered)
{
    if (locked)
        return {hovered ? Palette::hoverFill : Palette::lockedFill, Palette::violet, 1.4f,
                hovered ? Palette::lavender : Palette::violet};

    return hovered ? PadlockColours{Palette::unlockedHoverFill, Palette::neutral, 1.0f, Palette::white}
                   : PadlockColours{Palette::capFill, Palette::panelOutline, 1.0f, Palette::brightText};
}

void drawPadlock (juce::Graphics& g, const EditorPaintState& state)
{
    juce::Graphics::ScopedSaveState saved (g);

    const auto colours = padlockColours (state.pitchLocked, state.lockHovered);

    const auto body = padlockArea.reduced (2).toFloat();
    fillAndStroke (g, body, 3.5f, colours.fill, colours.outline, colours.thickness);

    // The glyph is drawn from the body's top left corner.
    const auto x = body.getX(), y = body.getY();

    // Case and keyhole
    g.setColour (colours.glyph);
    g.fillRoundedRectangle (x + 4.5f, y + 7.5f, 8.0f, 6.0f, 1.2f);
    g.setColour (colours.fill);
    g.fillEllipse (x + 7.6f, y + 9.5f, 1.8f, 1.8f);

    // Shackle: closed on both legs when locked, raised and open on the right when not
    juce::Path shackle;
    shackle.startNewSubPath (x + 6.0f, y + 7.5f);

    if (state.pitchLocked)
    {
        shackle.lineTo (x + 6.0f, y + 4.8f);
        shackle.addCentredArc (x + 8.5f, y + 4.8f, 2.5f, 2.5f, 0.0f, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi, false);
        shackle.lineTo (x + 11.0f, y + 7.5f);
    }
    else
    {
        shackle.lineTo (x + 6.0f, y + 3.8f);
        shackle.addCentredArc (x + 8.5f, y + 3.8f, 2.5f, 2.4f, 0.0f, -juce::MathConstants<float>::halfPi,
                               0.3f * juce::MathConstants<float>::pi, false);
    }

    g.setColour (colours.glyph);
    g.strokePath (shackle, roundedStroke (1.4f));
}

juce::String randomizerFirstLine (float amount)
{
    const auto percent = amountPercent (amount);

    if (percent > 0)
        return amountText (amount) + " GAUSSIAN BLOOM";

    if (percent < 0)
        return amountText (amount) + " BIMODAL CHAOS";

    return "0% DETERMINISTIC";
}

bool isControlCode (int code)
{
    return code >= hoverFirstKnob && code <= hoverReverse;
}

bool isSlot (int index)
{
    return index >= 0 && index < numSlots;
}

bool isPresetCode (int code)
{
    return code >= hoverPresetName && code <= hoverNextPreset;
}
} // namespace

juce::String infoTitleFor (const EditorPaintState& state)
{
    const auto code = state.hoverTarget;

    if (isControlCode (code))
        return controlInfo[code - hoverFirstKnob].title;

    if (code == hoverRandomizer)
        return isSlot (state.hoveredRandomizer) ? juce::String (slotNames[state.hoveredRandomizer]) + " RND"
                                                : juce::String ("ATTENURANDOMIZER");

    if (code == hoverZeroAll)
        return "ZERO ALL RND";

    if (code == hoverPitchLock)
        return "PITCH QUANTIZE LOCK";

    if (isPresetCode (code))
        return "FACTORY PRESET";

    return "TALVENORISCO";
}

juce::String infoTextFor (const EditorPaintState& state)
{
    const auto code = state.hoverTarget;

    if (isControlCode (code))
        return controlInfo[code - hoverFirstKnob].text;

    if (code == hoverRandomizer)
    {
        const auto slot = state.hoveredRandomizer;

        if (!isSlot (slot))
            return "Range: -100% to +100%\n\n>0% (Amber): Gaussian bloom.\n<0% (Violet): Bimodal edge "
                   "chaos.\n"
                   "Double-click % badge to zero.";

        return randomizerFirstLine (state.faderValues[(size_t)slot]) +
               "\nLive Value: " + juce::String (state.liveValues[(size_t)slot], 2) +
               "\n\n>0% Amber: Bell-curve drift.\n<0% Violet: Edge-dwelling.\nDouble-click badge to zero.";
    }

    if (code == hoverZeroAll)
        return "Master Stochastic Reset\n\nClick to immediately return all 12 bipolar Attenurandomizers to "
               "their 0% "
               "deterministic center detent.";

    if (code == hoverPitchLock)
        return state.pitchLocked
                   ? juce::String (
                         "State: LOCKED (Quantized)\n\nSnaps SHIFT (ST) and its Attenurandomizer to exact "
                         "integer semitones.\n\nClick padlock to unlock free continuous pitch glide.")
                   : juce::String (
                         juce::CharPointer_UTF8 ("State: UNLOCKED (Free Glide \xe2\x80\x94 "
                                                 "Default)\n\nAllows continuous 0.01 st portamento "
                                                 "glides and microtonal stochastic sweeps.\n\nClick padlock "
                                                 "to lock to integer semitones."));

    if (isPresetCode (code) && state.presetNotes.isNotEmpty())
        return "Preset: " + state.programName + "\n\nCannot load:\n" + state.presetNotes;

    if (isPresetCode (code))
        return "Preset: " + state.programName +
               "\n\nUse < and > to cycle through curated studio soundscapes, or click the center pill to "
               "open the "
               "full preset menu.";

    return "Orvyn Drav DSP\n\n* 8-Node FDN Core\n* Super-Cloud Diff\n* O-U Pitch Drift\n\nHover any "
           "parameter for "
           "technical specs.";
}

void drawRandomizerBadge (juce::Graphics& g, float x, float y, float width, float amount)
{
    juce::Graphics::ScopedSaveState saved (g);

    const auto badgeX = x + (width - 50.0f) * 0.5f;
    const auto badgeY = y + 19.5f;
    const auto glyphTop = badgeY + 3.25f;

    // U glyph: the edge-dwelling distribution of negative amounts
    juce::Path valley;
    valley.startNewSubPath (x + 3.0f, glyphTop + 1.0f);
    valley.cubicTo (x + 5.5f, glyphTop + 11.0f, x + 12.5f, glyphTop + 11.0f, x + 15.0f, glyphTop + 1.0f);
    g.setColour (Palette::violetGlyph);
    g.strokePath (valley, roundedStroke (1.5f));

    fillAndStroke (g, {badgeX, badgeY, 50.0f, 17.5f}, 3.5f, Palette::well, Palette::badgeOutline, 1.0f);

    const auto percent = amountPercent (amount);
    g.setColour (percent > 0 ? Palette::amber : (percent < 0 ? Palette::violet : Palette::brightText));
    g.setFont (consolasBold (12.5f));
    g.drawFittedText (amountText (amount), juce::Rectangle<int> ((int)badgeX, (int)badgeY, 50, 17),
                      juce::Justification::centred, 1);

    // Bell glyph: the Gaussian distribution of positive amounts
    const auto bellX = x + width - 15.0f;
    const auto base = glyphTop + 10.0f;
    juce::Path bell;
    bell.startNewSubPath (bellX, base);
    bell.cubicTo (bellX + 3.0f, base, bellX + 4.0f, glyphTop, bellX + 6.0f, glyphTop);
    bell.cubicTo (bellX + 8.0f, glyphTop, bellX + 9.0f, base, bellX + 12.0f, base);
    g.setColour (Palette::amberGlyph);
    g.strokePath (bell, roundedStroke (1.5f));
}

void paintEditor (juce::Graphics& g, const EditorPaintState& state)
{
    g.fillAll (Palette::background);
    drawHeader (g);
    drawPresetSelector (g, state);
    drawRandomizerPill (g, state);
    drawInfoPanel (g, state);
    drawOutputPanel (g);
    drawSlotLabelsAndBadges (g, state);
    drawColumnLabel (g, "OUTPUT GAIN", outputLabelArea());
    drawPadlock (g, state);
}
