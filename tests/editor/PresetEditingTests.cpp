// SPDX-License-Identifier: GPL-3.0-or-later
// The preset bar with user presets, its modified mark, and undo and redo of
// the editor's own edits.

#include <gtest/gtest.h>

#include "editor/TalvenoriscoAudioProcessorEditor.h"
#include "helpers/MouseEvents.h"
#include "helpers/ProcessorFixture.h"
#include "helpers/ScopedDataHome.h"
#include "presets/PresetLibrary.h"

namespace
{
using namespace EditorLayout;
using testing_helpers::getPlain;
using testing_helpers::setPlain;

// The text character is 0 because KeyPress takes a zero character as matching whatever character
// the other side has. The comparison then rests on the key code and the modifiers.
const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress redoKey ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier,
                              0);
const juce::KeyPress otherRedoKey ('y', juce::ModifierKeys::commandModifier, 0);

/** A state with the size knob at a value no factory preset has. */
juce::MemoryBlock stateWithSize (float size)
{
    // A throwaway processor keeps the fixture's own one untouched. Everything but the size stays
    // at its default, so two calls with the same size describe the same settings.
    TalvenoriscoAudioProcessor processor;
    setPlain (processor, ParamIds::size, size);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// Drives the editor by calling its mouse and key handlers directly, with no window or message
// loop. Results are read back from two sides: parameter values from the processor, and the
// displayed name from the editor's paint state.
struct PresetEditingTest : ::testing::Test
{
    /** Opens the editor; presets saved before this are in its library. */
    void openEditor()
    {
        // The unique_ptr takes ownership of what createEditor() returns. A second call would build
        // the new editor before the old one is deleted, since the argument is evaluated first.
        editor.reset (dynamic_cast<TalvenoriscoAudioProcessorEditor*> (processor.createEditor()));
    }

    // The press position is passed apart from the current one so that a drag can report how far it
    // has moved. Clicks pass the same point twice.
    static juce::MouseEvent eventAt (juce::Point<float> position, juce::Component& target,
                                     juce::Point<float> downAt, juce::ModifierKeys mods = {})
    {
        return testing_helpers::mouseEventOn (target, position, downAt, mods);
    }

    void click (juce::Point<int> editorPoint)
    {
        // Sends the press without a release, so what the tests expect from a click has to happen
        // in mouseDown.
        const auto p = editorPoint.toFloat();
        editor->mouseDown (eventAt (p, *editor, p));
    }

    /** Presses on a knob, drags it upwards and lets go, as a hand would. */
    void dragUp (juce::Slider& knob, float pixels)
    {
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const auto start = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown (eventAt (start, knob, start, left));

        // Up is negative y. With 60 pixels this sends six moves, at 10 to 60. With 65 the last
        // move would still be at 60, and just the release would be at 65, so pass multiples of 10.
        for (float moved = 10.0f; moved <= pixels; moved += 10.0f)
            knob.mouseDrag (eventAt (start.translated (0.0f, -moved), knob, start, left));

        knob.mouseUp (eventAt (start.translated (0.0f, -pixels), knob, start));
    }

    // Relies on the order in which the editor adds its children: index 1 has to be the size knob.
    // The reference cast throws if that child is not a slider, but a different slider there would
    // go unnoticed until a size check fails.
    juce::Slider& sizeKnob() { return dynamic_cast<juce::Slider&> (*editor->getChildComponent (1)); }

    juce::String shownName() const { return editor->getPaintState().programName; }

    bool press (const juce::KeyPress& key) { return editor->keyPressed (key); }

    // The order of these members matters. The data home is set up before the library and the
    // processor are built and outlives both, and the editor, declared last, is destroyed before
    // the processor it edits.
    testing_helpers::ScopedDataHome dataHome;
    PresetLibrary library;
    TalvenoriscoAudioProcessor processor;
    std::unique_ptr<TalvenoriscoAudioProcessorEditor> editor;
};

//==============================================================================
TEST_F (PresetEditingTest, TheNameIsMarkedWhileAnyValueDiffersFromThePreset)
{
    openEditor();
    processor.setCurrentProgram (2);
    EXPECT_EQ (shownName(), "03. Angelic Cathedral");

    // Putting the exact value back must clear the mark again, so the mark has to come from
    // comparing values with the preset, not from remembering that something was touched.
    const auto presetMix = getPlain (processor, ParamIds::mix);
    setPlain (processor, ParamIds::mix, 0.2f);
    EXPECT_EQ (shownName(), "03. Angelic Cathedral *");

    setPlain (processor, ParamIds::mix, presetMix);
    EXPECT_EQ (shownName(), "03. Angelic Cathedral");

    setPlain (processor, slotAmountIds[0], 0.5f);
    EXPECT_EQ (shownName(), "03. Angelic Cathedral *");
}

TEST_F (PresetEditingTest, ARestoredStateShowsItsPresetAndWhetherItWasChanged)
{
    TalvenoriscoAudioProcessor source;
    source.setCurrentProgram (3);
    juce::MemoryBlock asLoaded, changed;
    source.getStateInformation (asLoaded);
    setPlain (source, ParamIds::decay, 0.5f);
    source.getStateInformation (changed);

    // The editor is already open when the states arrive, so its name has to follow a restore that
    // happens behind it.
    openEditor();
    processor.setStateInformation (asLoaded.getData(), (int)asLoaded.getSize());
    EXPECT_EQ (shownName(), "04. Sub-Abyss Drone");

    processor.setStateInformation (changed.getData(), (int)changed.getSize());
    EXPECT_EQ (shownName(), "04. Sub-Abyss Drone *");

    // A user preset, as a restart finds it.
    ASSERT_TRUE (library.save ("Tall Room", stateWithSize (11.0f)).wasOk());
    ASSERT_TRUE (processor.restorePreset (stateWithSize (11.0f), "Tall Room").wasOk());
    juce::MemoryBlock session;
    processor.getStateInformation (session);

    // This processor is a local and dies at the end of the test body, whereas the fixture's editor
    // would live on until the fixture is torn down. Hence the explicit reset at the end.
    TalvenoriscoAudioProcessor restarted;
    restarted.setStateInformation (session.getData(), (int)session.getSize());
    editor.reset (dynamic_cast<TalvenoriscoAudioProcessorEditor*> (restarted.createEditor()));
    EXPECT_EQ (shownName(), "Tall Room");
    setPlain (restarted, ParamIds::size, 10.0f);
    EXPECT_EQ (shownName(), "Tall Room *");
    editor.reset(); // before the processor it edits goes
}

TEST_F (PresetEditingTest, ArrowsStepThroughFactoryThenUserPresetsAndWrap)
{
    ASSERT_TRUE (library.save ("Beta", stateWithSize (12.5f)).wasOk());
    ASSERT_TRUE (library.save ("alpha", stateWithSize (13.5f)).wasOk());
    library.getFolder().getChildFile ("Broken.tvnpreset").replaceWithText ("junk");
    openEditor();

    // Backwards from the first factory preset wraps to the last user preset. That is Beta, so the
    // names sort without regard to case (by character code "alpha" would come last), and the
    // unreadable Broken is passed over.
    click (previousArrowArea.getCentre());
    EXPECT_EQ (shownName(), "Beta");
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::size), 12.5f);

    click (previousArrowArea.getCentre());
    EXPECT_EQ (shownName(), "alpha");

    click (previousArrowArea.getCentre());
    EXPECT_EQ (shownName(), "08. Infinite Suspension");

    // Scrolling down steps forwards, one preset per event however small the delta: from 08 to
    // alpha, to Beta, then round to 01.
    juce::MouseWheelDetails down{};
    down.deltaY = -0.1f;
    const auto pill = presetNameArea().getCentre().toFloat();
    editor->mouseWheelMove (eventAt (pill, *editor, pill), down);
    editor->mouseWheelMove (eventAt (pill, *editor, pill), down);
    editor->mouseWheelMove (eventAt (pill, *editor, pill), down);
    EXPECT_EQ (shownName(), "01. Init Default");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (PresetEditingTest, ADamagedPresetsReasonIsInThePresetInfo)
{
    // Nothing has been saved yet at this point, so the folder is created before a file is written
    // into it by hand.
    library.getFolder().createDirectory();
    library.getFolder().getChildFile ("Broken.tvnpreset").replaceWithText ("a note, not a preset");
    ASSERT_TRUE (library.save ("Fine", stateWithSize (4.0f)).wasOk());
    openEditor();

    // The hover is set on a copy of the paint state, which gives the text without moving a mouse
    // over the preset name.
    auto state = editor->getPaintState();
    state.hoverTarget = hoverPresetName;
    const auto info = infoTextFor (state);

    EXPECT_TRUE (info.contains ("Broken: ")) << info;
    EXPECT_TRUE (info.contains ("state marker")) << info;
    EXPECT_FALSE (info.contains ("Fine")) << info;
}

TEST_F (PresetEditingTest, UndoAndRedoStepThroughADragAPresetLoadAndZeroAll)
{
    openEditor();
    // These two amounts are set from outside the editor, so they are no undo steps themselves.
    // They must still come back when the preset load, which replaces them, is undone.
    setPlain (processor, slotAmountIds[2], 0.4f);
    setPlain (processor, slotAmountIds[7], -0.3f);
    const auto start = getPlain (processor, ParamIds::size);

    dragUp (sizeKnob(), 60.0f);
    const auto dragged = getPlain (processor, ParamIds::size);
    ASSERT_GT (dragged, start);

    click (nextArrowArea.getCentre());
    ASSERT_EQ (shownName(), "02. Lush Lexicon Hall");
    const auto presetSize = getPlain (processor, ParamIds::size);
    const auto presetAmount = getPlain (processor, slotAmountIds[1]);
    // Zero-all needs a non-zero amount to clear, or the checks after it would pass without it
    // doing anything.
    ASSERT_NE (presetAmount, 0.0f);

    click (zeroAllArea.getCentre());
    ASSERT_EQ (getPlain (processor, slotAmountIds[1]), 0.0f);

    // Back through zero-all, the preset load and the drag, one key press each.
    EXPECT_TRUE (press (undoKey));
    EXPECT_FLOAT_EQ (getPlain (processor, slotAmountIds[1]), presetAmount);
    EXPECT_EQ (shownName(), "02. Lush Lexicon Hall");

    EXPECT_TRUE (press (undoKey));
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::size), dragged);
    EXPECT_FLOAT_EQ (getPlain (processor, slotAmountIds[7]), -0.3f);
    // The mark returns with the name, because the dragged size and the two amounts differ from the
    // first preset.
    EXPECT_EQ (shownName(), "01. Init Default *");

    EXPECT_TRUE (press (undoKey));
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::size), start);
    EXPECT_FLOAT_EQ (getPlain (processor, slotAmountIds[2]), 0.4f);

    // Nothing earlier was done in the editor.
    EXPECT_TRUE (press (undoKey));
    EXPECT_FLOAT_EQ (getPlain (processor, slotAmountIds[2]), 0.4f);

    // Forward again with both redo keys.
    EXPECT_TRUE (press (redoKey));
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::size), dragged);
    EXPECT_TRUE (press (otherRedoKey));
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::size), presetSize);
    EXPECT_EQ (shownName(), "02. Lush Lexicon Hall");
    EXPECT_TRUE (press (redoKey));
    EXPECT_EQ (getPlain (processor, slotAmountIds[1]), 0.0f);

    EXPECT_FALSE (press (juce::KeyPress ('z', 0, 0)));
}

TEST_F (PresetEditingTest, APresetLoadOfAUserPresetAndThePadlockAreOneStepEach)
{
    ASSERT_TRUE (library.save ("Huge", stateWithSize (14.0f)).wasOk());
    openEditor();
    setPlain (processor, ParamIds::shimmerPitch, 4.4f);

    // One click both switches the lock on and rounds the pitch from 4.4 to 4.0. The last undo
    // below has to take back the two together.
    click (padlockArea.getCentre());
    ASSERT_FLOAT_EQ (getPlain (processor, ParamIds::shimmerPitch), 4.0f);
    ASSERT_FLOAT_EQ (getPlain (processor, ParamIds::shimmerPitchLock), 1.0f);

    click (previousArrowArea.getCentre());
    ASSERT_EQ (shownName(), "Huge");
    ASSERT_FLOAT_EQ (getPlain (processor, ParamIds::size), 14.0f);

    press (undoKey);
    EXPECT_EQ (shownName(), "01. Init Default *");
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::size), 1.0f);
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::shimmerPitch), 4.0f);

    press (undoKey);
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::shimmerPitch), 4.4f);
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::shimmerPitchLock), 0.0f);
}

TEST_F (PresetEditingTest, TypedValuesAndDoubleClickResetsAreOneStepEach)
{
    openEditor();
    auto& knob = sizeKnob();

    // The slider's value box is a Label among its children. The synchronous notification makes the
    // slider take the text before setText returns; an asynchronous one would need a running
    // message loop.
    for (auto* child : knob.getChildren())
        if (auto* valueBox = dynamic_cast<juce::Label*> (child))
            valueBox->setText ("5", juce::sendNotificationSync); // as typing into it does

    ASSERT_FLOAT_EQ (getPlain (processor, ParamIds::size), 5.0f);
    knob.mouseDoubleClick (eventAt (knob.getLocalBounds().getCentre().toFloat(), knob,
                                    knob.getLocalBounds().getCentre().toFloat()));
    ASSERT_FLOAT_EQ (getPlain (processor, ParamIds::size), 1.0f);

    press (undoKey);
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::size), 5.0f);
    press (undoKey);
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::size), 1.0f);
    press (redoKey);
    EXPECT_FLOAT_EQ (getPlain (processor, ParamIds::size), 5.0f);

    // A randomizer badge zeroed by a double-click.
    setPlain (processor, slotAmountIds[0], 0.5f);
    // The badge is hit 5 pixels in from the fader's left edge and 14 below its bottom.
    const auto badge = (faderBounds (0).getBottomLeft() + juce::Point<int> (5, 14)).toFloat();
    editor->mouseDoubleClick (eventAt (badge, *editor, badge));
    ASSERT_EQ (getPlain (processor, slotAmountIds[0]), 0.0f);

    // The undo has to return to 0.5, the value just before the double-click, although that value
    // was set from outside after the last recorded step.
    press (undoKey);
    EXPECT_FLOAT_EQ (getPlain (processor, slotAmountIds[0]), 0.5f);
}
} // namespace
