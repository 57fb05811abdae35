// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's zoom without a display: its steps and keys, the host's scale,
// the remembered setting, sharp drawing at 200 %, the embedded faces and the
// info texts' fit.

#include <gtest/gtest.h>

#include "editor/TalvenoriscoAudioProcessorEditor.h"
#include "style/DrawingHelpers.h"
#include "style/EditorPainting.h"
#include "style/Palette.h"

namespace
{
using namespace EditorLayout;

TEST (ZoomSteps, GoUpAndDownThroughTheMenusStepsFromAnyZoom)
{
    EXPECT_FLOAT_EQ (EditorZoom::nextStep (1.0f), 1.25f);
    EXPECT_FLOAT_EQ (EditorZoom::nextStep (1.1f), 1.25f);
    EXPECT_FLOAT_EQ (EditorZoom::nextStep (2.0f), 2.0f);
    EXPECT_FLOAT_EQ (EditorZoom::previousStep (1.0f), 0.75f);
    EXPECT_FLOAT_EQ (EditorZoom::previousStep (1.1f), 1.0f);
    EXPECT_FLOAT_EQ (EditorZoom::previousStep (0.75f), 0.75f);
}

TEST (ZoomSteps, DragGrowsWithTheLargerMovementAndStaysInRange)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 940.0f, 490.0f);
    EXPECT_FLOAT_EQ (EditorZoom::zoomForDrag (1.0f, area, {470.0f, 0.0f}), 1.5f);
    EXPECT_FLOAT_EQ (EditorZoom::zoomForDrag (1.0f, area, {0.0f, 245.0f}), 1.5f);
    EXPECT_FLOAT_EQ (EditorZoom::zoomForDrag (1.0f, area, {-235.0f, -50.0f}), 0.89795918f);
    EXPECT_FLOAT_EQ (EditorZoom::zoomForDrag (1.0f, area, {5000.0f, 0.0f}), 2.0f);
    EXPECT_FLOAT_EQ (EditorZoom::zoomForDrag (1.0f, area, {-900.0f, -480.0f}), 0.75f);
}

struct ZoomedEditorTest : ::testing::Test
{
    std::unique_ptr<TalvenoriscoAudioProcessorEditor> makeEditor()
    {
        return std::unique_ptr<TalvenoriscoAudioProcessorEditor> (
            dynamic_cast<TalvenoriscoAudioProcessorEditor*> (processor.createEditor()));
    }

    /** The editor's size as its window sees it. */
    static juce::Rectangle<int> sizeOnScreen (TalvenoriscoAudioProcessorEditor& editor)
    {
        return editor.getBoundsInParent().withZeroOrigin();
    }

    ~ZoomedEditorTest() override { UserSettings().setEditorZoom (1.0f); }

    TalvenoriscoAudioProcessor processor;
};

TEST_F (ZoomedEditorTest, ZoomScalesTheWholeEditorAndKeepsItsLayout)
{
    auto editor = makeEditor();
    editor->setZoom (2.0f);

    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (editorWidth, editorHeight));
    EXPECT_EQ (sizeOnScreen (*editor), juce::Rectangle<int> (1880, 980));
    EXPECT_FALSE (editor->isResizable()) << "only the editor's own grip changes its size";
}

TEST_F (ZoomedEditorTest, HostScaleMultipliesTheUsersZoom)
{
    auto editor = makeEditor();
    editor->setZoom (1.5f);
    editor->setScaleFactor (2.0f);

    EXPECT_FLOAT_EQ (editor->getTotalScale(), 3.0f);
    EXPECT_EQ (sizeOnScreen (*editor), juce::Rectangle<int> (2820, 1470));

    editor->setZoom (1.0f);
    EXPECT_EQ (sizeOnScreen (*editor), juce::Rectangle<int> (1880, 980)) << "the host's scale stays";
}

TEST_F (ZoomedEditorTest, CtrlPlusMinusAndZeroStepTheZoom)
{
    auto editor = makeEditor();
    const auto ctrl = juce::ModifierKeys::commandModifier;

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('+', ctrl, '+')));
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.25f);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('=', ctrl, '=')));
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.5f);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('-', ctrl, '-')));
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.25f);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('0', ctrl, '0')));
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.0f);

    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('+', {}, '+'))) << "without Ctrl the key is not ours";
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.0f);
}

TEST_F (ZoomedEditorTest, EveryNewEditorOpensAtTheRememberedZoom)
{
    makeEditor()->setZoom (1.75f);
    EXPECT_FLOAT_EQ (makeEditor()->getZoom(), 1.75f);

    // The zoom is the user's, not the session's.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_FALSE (state.toString().contains ("oom"));
}

//==============================================================================
/** The editor painted at a scale, children included. */
juce::Image render (TalvenoriscoAudioProcessorEditor& editor, float scale)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
}

/** The number of pixels that are neither the panel's nor the background's dark shades. */
int inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int ink = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ink += image.getPixelAt (x, y).getPerceivedBrightness() > 0.5f ? 1 : 0;

    return ink;
}

/** The mean brightness of an area: how much of it is inked, and how brightly. */
float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();

    return (float)(sum / (double)area.getWidth() / (double)area.getHeight());
}

/** The brightness-weighted centre of an area, in the image's pixels. */
juce::Point<float> brightnessCentre (const juce::Image& image, juce::Rectangle<int> area)
{
    double sumX = 0.0, sumY = 0.0, weight = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto b = image.getPixelAt (x, y).getPerceivedBrightness();
            sumX += (x + 0.5) * b;
            sumY += (y + 0.5) * b;
            weight += b;
        }

    return weight > 0.0 ? juce::Point<float> ((float)(sumX / weight), (float)(sumY / weight))
                        : juce::Point<float>();
}

TEST_F (ZoomedEditorTest, At200PercentEveryControlAndTextLandsWhereTheScaled100PercentOnePuts)
{
    auto editor = makeEditor();
    const auto small = render (*editor, 1.0f);
    const auto large = render (*editor, 2.0f);
    ASSERT_EQ (large.getWidth(), 1880);

    // The header's texts, the knobs, badges, labels, switches and panels
    std::vector<juce::Rectangle<int>> areas{zoomBadgeArea,     presetNameArea(),    {160, 14, 180, 38},
                                            {30, 14, 110, 40}, infoPanelArea,       outputLabelArea(),
                                            outGainKnobBounds, reverseButtonBounds, freezeButtonBounds,
                                            zeroAllArea,       padlockArea};

    for (int slot = 0; slot < numSlots; ++slot)
    {
        areas.push_back (knobBounds (slot));
        areas.push_back (badgeArea (slot));
        areas.push_back (columnLabelArea (slot));
    }

    for (const auto& area : areas)
    {
        // Where the ink is, in editor pixels, and how much of it there is
        const auto at100 = brightnessCentre (small, area);
        const auto at200 = brightnessCentre (large, area * 2) / 2.0f;
        EXPECT_LT (at100.getDistanceFrom (at200), 1.0f) << area.toString();

        const auto ink100 = meanBrightness (small, area), ink200 = meanBrightness (large, area * 2);
        EXPECT_NEAR (ink100, ink200, 0.1f * ink100) << area.toString();
    }
}

/** The fraction of a row of pixels whose neighbours differ by more than a threshold. */
float sharpTransitions (const juce::Image& image, int y, int fromX, int toX)
{
    int steep = 0, changes = 0;

    for (int x = fromX; x < toX; ++x)
    {
        const auto step = std::abs (image.getPixelAt (x + 1, y).getPerceivedBrightness() -
                                    image.getPixelAt (x, y).getPerceivedBrightness());

        if (step > 0.05f)
        {
            ++changes;
            steep += step > 0.3f ? 1 : 0;
        }
    }

    return changes > 0 ? (float)steep / (float)changes : 0.0f;
}

TEST_F (ZoomedEditorTest, At200PercentEdgesAreDrawnSharpNotUpscaled)
{
    // An upscaled bitmap turns each one-pixel edge into a two-pixel ramp; vector
    // drawing keeps the edges as steep as at 100 %. Across the header's title.
    auto editor = makeEditor();
    const auto small = render (*editor, 1.0f);
    const auto large = render (*editor, 2.0f);
    const auto upscaled = small.rescaled (1880, 980, juce::Graphics::mediumResamplingQuality);

    const auto vector = sharpTransitions (large, 2 * 34, 2 * 160, 2 * 300);
    const auto bitmap = sharpTransitions (upscaled, 2 * 34, 2 * 160, 2 * 300);
    EXPECT_GT (vector, bitmap + 0.1f) << "vector " << vector << ", upscaled " << bitmap;
}

//==============================================================================
/** Every state the info panel has a text for: each hover code, each randomizer, the padlock both ways. */
std::vector<EditorPaintState> everyInfoState()
{
    std::vector<EditorPaintState> states;

    for (int code = hoverNothing; code <= hoverNextPreset; ++code)
        for (const auto locked : {false, true})
        {
            EditorPaintState state;
            state.hoverTarget = code;
            state.pitchLocked = locked;
            state.programName = "08. Infinite Suspension";
            states.push_back (state);
        }

    for (int slot = 0; slot < numSlots; ++slot)
        for (const auto amount : {-1.0f, 0.0f, 0.37f})
        {
            EditorPaintState state;
            state.hoverTarget = hoverRandomizer;
            state.hoveredRandomizer = slot;
            state.faderValues[(size_t)slot] = amount;
            state.liveValues[(size_t)slot] = -12345.67f;
            states.push_back (state);
        }

    return states;
}

TEST (InfoText, EveryTextIsLaidOutWithinItsPanel)
{
    for (const auto& state : everyInfoState())
    {
        const auto text = infoTextFor (state);
        const auto bounds = layOutInfoText (text).getBoundingBox (0, -1, false);
        EXPECT_TRUE (infoTextArea().toFloat().contains (bounds)) << text << "\n" << bounds.toString();
    }
}

TEST (InfoText, EveryTextFitsInTheDesignsOwnSize)
{
    // Only a longer text than today's would be set smaller or cut: each is laid
    // out as the framework lays it out in the design's face and size.
    const auto area = infoTextArea().toFloat();

    for (const auto& state : everyInfoState())
    {
        const auto text = infoTextFor (state);
        juce::GlyphArrangement designs;
        designs.addFittedText (DrawingHelpers::segoe (13.5f, juce::Font::plain), text, area.getX(),
                               area.getY(), area.getWidth(), area.getHeight(), juce::Justification::topLeft,
                               7);

        EXPECT_EQ (layOutInfoText (text).getBoundingBox (0, -1, true), designs.getBoundingBox (0, -1, true))
            << text;
    }
}

TEST (InfoText, NoTextInksTheMarginUnderItAt100And200Percent)
{
    const auto panel = infoPanelArea;
    // Between the text area's bottom and the panel's rim, inside its side rims
    const auto margin = juce::Rectangle<int>::leftTopRightBottom (
        panel.getX() + 3, infoTextArea().getBottom(), panel.getRight() - 3, panel.getBottom() - 2);

    for (const auto scale : {1, 2})
        for (const auto& state : everyInfoState())
        {
            juce::Image image (juce::Image::RGB, editorWidth * scale, editorHeight * scale, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale ((float)scale));
            paintEditor (g, state);
            EXPECT_EQ (inkIn (image, margin * scale), 0) << scale << "x: " << infoTextFor (state);
        }
}

TEST (InfoText, ATooLongTextIsCutWithAnEllipsis)
{
    const auto text = juce::String::repeatedString ("Line\n", 20) + "last";
    auto glyphs = layOutInfoText (text);

    EXPECT_TRUE (infoTextArea().toFloat().contains (glyphs.getBoundingBox (0, -1, false)))
        << glyphs.getBoundingBox (0, -1, false).toString();
    EXPECT_EQ (glyphs.getGlyph (glyphs.getNumGlyphs() - 1).getCharacter(), (juce::juce_wchar)0x2026);
}

TEST (Typefaces, TheDesignsFacesAreEmbeddedAndBoldIsBold)
{
    const auto sansBold = DrawingHelpers::segoe (16.5f, juce::Font::bold);
    const auto sansPlain = DrawingHelpers::segoe (16.5f, juce::Font::plain);
    const auto mono = DrawingHelpers::consolasBold (14.5f);

    EXPECT_EQ (sansBold.getTypefaceName(), "Open Sans");
    EXPECT_EQ (mono.getTypefaceName(), "Noto Sans Mono");
    EXPECT_TRUE (sansBold.isBold());
    EXPECT_FALSE (sansPlain.isBold());
    EXPECT_TRUE (mono.isBold());
    EXPECT_FLOAT_EQ (sansBold.getHeight(), 16.5f);

    // Monospaced: every glyph as wide as any other
    EXPECT_FLOAT_EQ (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("WWWW"));

    // Drawn bold: clearly more ink than the regular weight, whatever the machine has installed.
    const auto inkOf = [] (const juce::Font& font)
    {
        juce::Image image (juce::Image::RGB, 300, 40, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("SYSTEM TELEMETRY", image.getBounds(), juce::Justification::centredLeft, false);
        return inkIn (image, image.getBounds());
    };

    EXPECT_GT ((float)inkOf (sansBold), 1.3f * (float)inkOf (sansPlain));
    EXPECT_GT ((float)inkOf (DrawingHelpers::consolasBold (14.5f)),
               1.3f * (float)inkOf (juce::Font (Typefaces::mono (false)).withHeight (14.5f)));
}
} // namespace
