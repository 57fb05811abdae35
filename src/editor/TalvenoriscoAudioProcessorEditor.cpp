// SPDX-License-Identifier: GPL-3.0-or-later
#include "TalvenoriscoAudioProcessorEditor.h"

#include <cmath>

#include "DesktopScale.h"
#include "processor/ParameterText.h"

namespace
{
using namespace EditorLayout;
using Editor = TalvenoriscoAudioProcessorEditor;

// Builds the editor's controls, binds them to the processor's parameters and handles everything
// the editor paints itself. Attachments carry knob, fader and switch values both ways, while a
// timer polls what the audio side publishes and what a host may have changed. The preset bar,
// padlock, pill and badges are no components: mouse handlers test their areas in editor
// coordinates and keep the hover state, which getPaintState() gathers for paint(). Set-up has an
// order: controls, then attachments, then value text, then scale and timer. Changes made by the
// painted controls run inside undo steps.
constexpr int refreshPeriodMs = 33;

// Compared with a knob's normalised live value: a move from 0.5000 to 0.5005 is not redrawn, one
// to 0.5010 is.
constexpr float liveValueTolerance = 0.0008f;
// Half of wheelAmountStep, so a change of one wheel step is large enough to redraw the ring.
constexpr float amountTolerance = 0.005f;
constexpr double wheelAmountStep = 0.01;
// Wheel movements up to this size are dropped, not added up: a run of 0.03 deltas never changes
// the preset.
constexpr float presetWheelThreshold = 0.05f;

// The mouse listeners are registered for nested children too, so an event over a knob's text box
// names the box and not the knob. Both have to count as the knob.
bool isOrContains (const juce::Component& component, const juce::Component* eventComponent)
{
    return eventComponent == &component || component.isParentOf (eventComponent);
}

/** Shows the knob's value as its parameter's text and reads typed text the way
    the hosts and the renderer do. Text that cannot be read keeps the value.
*/
void setTextFunctions (juce::Slider& knob, const char* parameterId,
                       std::function<juce::String (double)> textFromValue = {})
{
    // The default function keeps the pointer, not a copy of the ID, so parameterId must point to
    // text that outlives the knob's use of it.
    knob.textFromValueFunction = textFromValue ? std::move (textFromValue) : [parameterId] (double value) {
        return ParameterText::toText (parameterId, value);
    };
    // The knob is captured by reference, which holds because the knob itself owns this function.
    knob.valueFromTextFunction = [parameterId, &knob] (const juce::String& text)
    {
        return ParameterText::fromText (parameterId, text, ParameterText::BareNumber::asShown)
            .value_or (knob.getValue());
    };
    // Changing the functions leaves the box as it was; this rewrites it in the new format.
    knob.updateText();
}
} // namespace

TalvenoriscoAudioProcessorEditor::TalvenoriscoAudioProcessorEditor (TalvenoriscoAudioProcessor& p)
    : AudioProcessorEditor (p)
    , audioProcessor (p)
    , zoomCorner ([this] { return userZoom; },
                  [this] (float zoom, bool finished) { setZoom (zoom, finished); })
{
    // Calls resized() straight away, so the controls get their bounds before they are added as
    // children. Zooming later changes the transform, not this size.
    setSize (editorWidth, editorHeight);

    // Children go in row by row (knobs, then their faders): that is their z-order.
    for (int slot = 0; slot < numSlots; slot += columnsPerRow)
    {
        // columnsPerRow has to divide numSlots, or the last row would ask for slots beyond the
        // tables.
        for (int i = slot; i < slot + columnsPerRow; ++i)
            setUpKnob (slotKnob (i));

        for (int i = slot; i < slot + columnsPerRow; ++i)
            setUpFader (slotFader (i));
    }

    setUpKnob (outGainKnob);
    setUpButton (reverseButton, "REVERSE");
    setUpButton (freezeButton, "FREEZE");

    // Each attachment also makes a double-click or Alt-click return its control
    // to the parameter's default.
    createAttachments();
    // Has to follow createAttachments(): a slider attachment installs text functions of its own
    // when it is built and would replace these.
    installValueText();

    addAndMakeVisible (zoomCorner);

    // Keys reach the editor for undo, redo and zoom, from it or any control in it.
    setWantsKeyboardFocus (true);
    // The preset bar is painted by the editor, so a change in the browser shows only after the
    // editor is repainted.
    presetBrowser.onChange = [this] { repaint(); };

    // A host gives its scale through setScaleFactor. The standalone application
    // has none, and without XSettings the framework only guesses the display's
    // scale from its size: there the user's GDK_SCALE or Xft.dpi replaces the guess.
    if (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        if (const auto scale = DesktopScale::fallbackScale())
            if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
                desktopScale = (float)(*scale / display->scale);

    // applyScale() multiplies all three factors, so it waits until desktopScale and userZoom are
    // known. A desktop scale of 2 on a display the framework takes as 1 gives a desktopScale of 2;
    // if the framework already has 2, the factor stays 1.
    userZoom = userSettings.getEditorZoom();
    applyScale();

    // Records the state the first paint will show, so that the first tick does not take it for a
    // change.
    paintedPitchLock = isPitchLocked();
    shownPresetName = presetBrowser.displayName();

    startTimer (refreshPeriodMs);
}

TalvenoriscoAudioProcessorEditor::~TalvenoriscoAudioProcessorEditor()
{
    // Stopped first, so that no tick reaches controls that are being taken apart.
    stopTimer();

    // No child may refer to the look and feel when it goes.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

//==============================================================================
OrvynKnob Editor::*TalvenoriscoAudioProcessorEditor::knobMember (int slot)
{
    // The order is the slot number used everywhere: slot 0 is predelay, slot 11 shimmer pitch. It
    // must match slotParamIds and faderMember(), or a knob would drive another slot's parameter.
    static constexpr std::array<OrvynKnob Editor::*, numSlots> knobs{
        &Editor::predelayKnob,  &Editor::sizeKnob, &Editor::decayKnob,      &Editor::feedbackKnob,
        &Editor::diffusionKnob, &Editor::mixKnob,  &Editor::lowCutKnob,     &Editor::highCutKnob,
        &Editor::modKnob,       &Editor::warpKnob, &Editor::shimmerMixKnob, &Editor::shimmerPitchKnob};
    // The index is not checked, so callers must filter out the -1 of randomizerBadgeAt() before
    // they ask for a control.
    return knobs[(size_t)slot];
}

// Uses the same slot order as knobMember(), so that a slot number leads to a knob and to the fader
// that randomizes it.
OrvynFader Editor::*TalvenoriscoAudioProcessorEditor::faderMember (int slot)
{
    static constexpr std::array<OrvynFader Editor::*, numSlots> faders{
        &Editor::predelayRndFader, &Editor::sizeRndFader,       &Editor::decayRndFader,
        &Editor::feedbackRndFader, &Editor::diffusionRndFader,  &Editor::mixRndFader,
        &Editor::lowCutRndFader,   &Editor::highCutRndFader,    &Editor::modRndFader,
        &Editor::warpRndFader,     &Editor::shimmerMixRndFader, &Editor::shimmerPitchRndFader};
    return faders[(size_t)slot];
}

// No range is set here: the slider attachment takes it from the parameter when it is made.
void TalvenoriscoAudioProcessorEditor::setUpKnob (OrvynKnob& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 18);
    knob.setLookAndFeel (&lookAndFeel);
    // With true, events from the knob's inner components, such as its text box, reach the editor
    // as well.
    knob.addMouseListener (this, true);
    addAndMakeVisible (knob);
}

void TalvenoriscoAudioProcessorEditor::setUpFader (OrvynFader& fader)
{
    fader.setSliderStyle (juce::Slider::LinearHorizontal);
    fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // This range and the zero below are only a starting state. The attachment made later brings
    // the parameter's own range and current value.
    fader.setRange (-1.0, 1.0, 0.01);
    fader.setValue (0.0, juce::sendNotificationAsync);
    fader.setLookAndFeel (&lookAndFeel);
    fader.addMouseListener (this, true);
    // The badge under the fader is painted by the editor from the fader's value.
    fader.onValueChange = [this] { repaint(); };
    addAndMakeVisible (fader);
}

void TalvenoriscoAudioProcessorEditor::setUpButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    // The button attachment passes on the toggle state at a click; without this a click would
    // leave that state, and so the parameter, unchanged.
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&lookAndFeel);
    button.addMouseListener (this, true);
    addAndMakeVisible (button);
}

// Building an attachment also copies the parameter's current value into its control, so the
// controls must be set up by then and show the processor's state from here on.
void TalvenoriscoAudioProcessorEditor::createAttachments()
{
    auto& tree = audioProcessor.apvts;

    for (int slot = 0; slot < numSlots; ++slot)
        knobAttachments[(size_t)slot] =
            std::make_unique<SliderAttachment> (tree, slotParamIds[(size_t)slot], slotKnob (slot));

    // The array has one place more than there are slots: indices 0 to 11 hold the slot knobs,
    // index 12 the output gain.
    knobAttachments[numSlots] = std::make_unique<SliderAttachment> (tree, ParamIds::outGain, outGainKnob);
    buttonAttachments[0] = std::make_unique<ButtonAttachment> (tree, ParamIds::reverse, reverseButton);
    buttonAttachments[1] = std::make_unique<ButtonAttachment> (tree, ParamIds::freeze, freezeButton);

    for (int slot = 0; slot < numSlots; ++slot)
        faderAttachments[(size_t)slot] =
            std::make_unique<SliderAttachment> (tree, slotAmountIds[(size_t)slot], slotFader (slot));
}

void TalvenoriscoAudioProcessorEditor::installValueText()
{
    // The shimmer pitch is left out because its text depends on the lock as well as on the value.
    for (int slot = 0; slot < numSlots; ++slot)
        if (slot != shimmerPitchSlot)
            setTextFunctions (slotKnob (slot), slotParamIds[(size_t)slot]);

    // The lock is read at every call, so the box follows it whoever changes it.
    setTextFunctions (shimmerPitchKnob, ParamIds::shimmerPitch,
                      [this] (double semitones)
                      { return ParameterText::shimmerPitchText (semitones, isPitchLocked()); });
    setTextFunctions (outGainKnob, ParamIds::outGain);
}

//==============================================================================
void TalvenoriscoAudioProcessorEditor::resized()
{
    // Bounds are in the editor's unscaled coordinates; the zoom is applied on top as a transform,
    // so no position here depends on it.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        slotKnob (slot).setBounds (knobBounds (slot));
        slotFader (slot).setBounds (faderBounds (slot));
    }

    outGainKnob.setBounds (outGainKnobBounds);
    reverseButton.setBounds (reverseButtonBounds);
    freezeButton.setBounds (freezeButtonBounds);
    // Cutting a strip from the bottom and then its right end leaves a square in the lower right
    // corner.
    zoomCorner.setBounds (getLocalBounds()
                              .removeFromBottom (EditorZoom::Corner::size)
                              .removeFromRight (EditorZoom::Corner::size));
}

// Polls instead of being notified: the live values are written elsewhere, and a host can change
// the lock or the preset without telling the editor.
void TalvenoriscoAudioProcessorEditor::timerCallback()
{
    for (int slot = 0; slot < numSlots; ++slot)
        refreshKnobOverlay (slot);

    // The lock can change the format while the value stays the same, and then the slider would not
    // renew its text by itself.
    shimmerPitchKnob.updateText();
    repaintWhatTheHostChanged();

    // The panel is drawn from the live values, which may move while the pointer rests, so no mouse
    // event would refresh it.
    if (hoverTarget == hoverRandomizer)
        repaint (infoPanelArea);
}

// Compares the current state with the copy kept from the last change and updates the copy before
// repainting, so one change causes one repaint and not one per tick.
void TalvenoriscoAudioProcessorEditor::repaintWhatTheHostChanged()
{
    if (const bool locked = isPitchLocked(); locked != paintedPitchLock)
    {
        paintedPitchLock = locked;
        repaint (padlockArea);

        if (hoverTarget == hoverPitchLock)
            repaint (infoPanelArea);
    }

    // The bar's name (and the info panel over it) follows presets loaded by the
    // host and the modified mark.
    if (auto name = presetBrowser.displayName(); name != shownPresetName)
    {
        shownPresetName = name;
        repaint();
    }
}

void TalvenoriscoAudioProcessorEditor::refreshKnobOverlay (int slot)
{
    // Relaxed order is enough: each value is read on its own for display, and no other data is
    // reached through it.
    const float live = audioProcessor.liveNormalised[(size_t)slot].load (std::memory_order_relaxed);
    const float amount = (float)slotFader (slot).getValue();
    auto& knob = slotKnob (slot);

    // Repaint only when the dot or the ring would visibly move.
    if (std::abs (knob.liveValue - live) > liveValueTolerance ||
        std::abs (knob.rndAmount - amount) > amountTolerance)
    {
        // The stored values are the last drawn ones, so slow drift adds up. A live value creeping
        // by 0.0003 per tick is skipped at 0.0003 and 0.0006 and redrawn at 0.0009.
        knob.liveValue = live;
        knob.rndAmount = amount;
        knob.repaint();
    }
}

bool TalvenoriscoAudioProcessorEditor::isPitchLocked() const
{
    // A parameter that is not found reads as unlocked, and togglePitchLock() does nothing in that
    // case.
    const auto* lock = audioProcessor.apvts.getRawParameterValue (ParamIds::shimmerPitchLock);
    return lock != nullptr && lock->load() > 0.5f;
}

int TalvenoriscoAudioProcessorEditor::randomizerBadgeAt (juce::Point<int> editorPoint)
{
    for (int slot = 0; slot < numSlots; ++slot)
        if (badgeArea (slot).contains (editorPoint))
            return slot;

    return -1;
}

//==============================================================================
EditorPaintState TalvenoriscoAudioProcessorEditor::getPaintState() const
{
    // A fresh copy is made for each paint, so drawing needs no access to the controls or the
    // processor and sees one value per item throughout.
    EditorPaintState state;
    state.hoverTarget = hoverTarget;
    state.hoveredRandomizer = hoveredRandomizer;
    state.zeroAllHovered = zeroAllHovered;
    state.lockHovered = lockHovered;
    state.prevHovered = prevHovered;
    state.nextHovered = nextHovered;
    state.presetHovered = presetHovered;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        state.faderValues[(size_t)slot] = (float)slotFader (slot).getValue();
        state.liveValues[(size_t)slot] =
            audioProcessor.liveValues[(size_t)slot].load (std::memory_order_relaxed);
    }

    state.programName = presetBrowser.displayName();
    state.presetNotes = presetBrowser.problems();
    state.pitchLocked = isPitchLocked();
    return state;
}

void TalvenoriscoAudioProcessorEditor::paint (juce::Graphics& g)
{
    paintEditor (g, getPaintState());
}

//==============================================================================
void TalvenoriscoAudioProcessorEditor::mouseEnter (const juce::MouseEvent& e)
{
    // Only the fader branch below sets a slot. Clearing it first keeps an old slot from surviving
    // when the pointer comes back to the editor's surface.
    hoveredRandomizer = -1;

    for (int slot = 0; slot < numSlots; ++slot)
        if (isOrContains (slotKnob (slot), e.eventComponent))
            return setHoverAndRepaint (knobHoverCode (slot), -1);

    if (isOrContains (freezeButton, e.eventComponent))
        return setHoverAndRepaint (hoverFreeze, -1);

    if (isOrContains (reverseButton, e.eventComponent))
        return setHoverAndRepaint (hoverReverse, -1);

    if (isOrContains (outGainKnob, e.eventComponent))
        return setHoverAndRepaint (hoverOutGain, -1);

    for (int slot = 0; slot < numSlots; ++slot)
        if (isOrContains (slotFader (slot), e.eventComponent))
            return setHoverAndRepaint (hoverRandomizer, slot);

    // The editor's own surface keeps whatever the code was.
    repaint();
}

void TalvenoriscoAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    // Also runs when the pointer leaves a child, as the editor listens to its controls. The enter
    // event of the next component then sets the new code.
    zeroAllHovered = lockHovered = prevHovered = nextHovered = presetHovered = false;
    setHoverAndRepaint (hoverNothing, -1);
}

// Goes through the painted areas in a fixed order, and the first one holding the pointer wins
// where areas overlap. Each area passed on the way drops its highlight, so a flag cannot stay lit
// once the pointer has moved on.
void TalvenoriscoAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto p = editorPosition (e);

    if (previousArrowArea.contains (p))
        return highlight (prevHovered, hoverPreviousPreset,
                          {&zeroAllHovered, &lockHovered, &nextHovered, &presetHovered});

    // Given no code, this clears the flag alone: hoverTarget keeps the arrow's code until
    // something else sets it. The padlock and the pill below give up their code as well.
    clearHighlight (prevHovered);

    if (nextArrowArea.contains (p))
        return highlight (nextHovered, hoverNextPreset,
                          {&zeroAllHovered, &lockHovered, &prevHovered, &presetHovered});

    clearHighlight (nextHovered);

    if (presetBarArea.contains (p))
        return highlight (presetHovered, hoverPresetName,
                          {&zeroAllHovered, &lockHovered, &prevHovered, &nextHovered});

    clearHighlight (presetHovered);

    // The three preset flags were cleared on the way here, so zeroAllHovered is the only other
    // flag left to clear.
    if (padlockArea.contains (p))
        return highlight (lockHovered, hoverPitchLock, {&zeroAllHovered});

    clearHighlight (lockHovered, hoverPitchLock);

    if (zeroAllArea.contains (p))
        return highlight (zeroAllHovered, hoverZeroAll, {});

    clearHighlight (zeroAllHovered, hoverZeroAll);

    // Badges count only on the painted surface; over a fader the fader's own enter set the code.
    if (e.eventComponent != this)
        return;

    const int slot = randomizerBadgeAt (p);

    // Acts only when the badge changes: moving within slot 3 repaints nothing, crossing to slot 4
    // does. Leaving the badges clears the code only if a badge or fader had set it.
    if (slot >= 0 && (hoverTarget != hoverRandomizer || hoveredRandomizer != slot))
        setHoverAndRepaint (hoverRandomizer, slot);
    else if (slot < 0 && hoverTarget == hoverRandomizer)
        setHoverAndRepaint (hoverNothing, -1);
}

void TalvenoriscoAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // Presses on child controls arrive here too, in the child's coordinates, and must be converted
    // before the areas are tested.
    const auto p = editorPosition (e);

    if (zoomBadgeArea.contains (p))
        showZoomMenu();
    else if (previousArrowArea.contains (p))
        stepProgram (-1);
    else if (nextArrowArea.contains (p))
        stepProgram (1);
    else if (presetBarArea.contains (p))
        showPresetMenu();
    else if (padlockArea.contains (p))
        togglePitchLock();
    else if (zeroAllArea.contains (p))
        zeroAllRandomizers();
    else if (e.mods.isRightButtonDown())
        zeroRandomizerAt (p);
}

// The two presses have already gone through mouseDown(), so a double-click on an arrow steps twice
// there. This adds nothing outside the badges.
void TalvenoriscoAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    zeroRandomizerAt (editorPosition (e));
}

void TalvenoriscoAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent& e,
                                                       const juce::MouseWheelDetails& wheel)
{
    const auto p = editorPosition (e);

    if (presetBarArea.contains (p))
    {
        // Wheel up goes back through the list, like the left arrow.
        if (wheel.deltaY > presetWheelThreshold)
            return stepProgram (-1);

        if (wheel.deltaY < -presetWheelThreshold)
            return stepProgram (1);
    }

    const int slot = randomizerBadgeAt (p);

    if (slot < 0 || wheel.deltaY == 0.0f)
        return;

    // Only the direction counts, not the wheel's speed: each event moves the amount by 0.01, so
    // 0.40 becomes 0.41, and the limit holds it at 1.0 or -1.0. Each event is an undo step of its
    // own.
    const double step = wheel.deltaY > 0.0f ? wheelAmountStep : -wheelAmountStep;
    setRandomizer (slot, juce::jlimit (-1.0, 1.0, slotFader (slot).getValue() + step));
}

//==============================================================================
juce::Point<int> TalvenoriscoAudioProcessorEditor::editorPosition (const juce::MouseEvent& e)
{
    // Converts from the component that got the event to the editor's own unscaled space, so the
    // fixed layout areas fit at any zoom.
    return e.getEventRelativeTo (this).getPosition();
}

// Code and slot are set together because the slot has a meaning only with hoverRandomizer; other
// codes come with -1.
void TalvenoriscoAudioProcessorEditor::setHoverAndRepaint (int code, int slot)
{
    hoverTarget = code;
    hoveredRandomizer = slot;
    repaint();
}

void TalvenoriscoAudioProcessorEditor::highlight (bool& flag, int code,
                                                  std::initializer_list<bool*> flagsToClear)
{
    // Both are tested because mouseEnter() can replace the code while the flag is still set. When
    // both agree, the many move events within one area cause no repaint.
    if (flag && hoverTarget == code)
        return;

    flag = true;

    for (auto* other : flagsToClear)
        *other = false;

    hoverTarget = code;
    repaint();
}

// Returns at once for a flag that is not set, so mouseMove() can call it on every event without
// causing repaints.
void TalvenoriscoAudioProcessorEditor::clearHighlight (bool& flag, std::optional<int> codeToGiveUp)
{
    if (!flag)
        return;

    flag = false;

    // The code is given up only while it is still this area's own; one set since by another
    // control must stay.
    if (codeToGiveUp.has_value() && hoverTarget == *codeToGiveUp)
        hoverTarget = hoverNothing;

    repaint();
}

bool TalvenoriscoAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // Undo keys are tried before zoom keys. A key neither of them takes returns false and so
    // travels on to the parent.
    return undoHistory.handleKey (key) || handleZoomKey (key);
}

void TalvenoriscoAudioProcessorEditor::stepProgram (int offset)
{
    presetBrowser.step (offset);
}

void TalvenoriscoAudioProcessorEditor::showPresetMenu()
{
    // Full editor width, just under the preset bar.
    presetBrowser.showMenu (*this,
                            localAreaToGlobal (getLocalBounds().withTop (presetMenuTop).withHeight (2)));
}

void TalvenoriscoAudioProcessorEditor::togglePitchLock()
{
    // The switch and the snapped shift are one undo step.
    const UndoHistory::ScopedStep oneStep (undoHistory);
    auto* lock = audioProcessor.apvts.getParameter (ParamIds::shimmerPitchLock);

    if (lock == nullptr)
        return;

    // Read before the switch is changed, since afterwards it would report the new state.
    const bool wasLocked = isPitchLocked();

    // The gesture lets the host record the switch. The undo history hears it as well, but it nests
    // inside oneStep and opens no second step.
    lock->beginChangeGesture();
    lock->setValueNotifyingHost (wasLocked ? 0.0f : 1.0f);
    lock->endChangeGesture();

    // Locking snaps the shift to whole semitones through the knob's attachment.
    if (!wasLocked)
        shimmerPitchKnob.setValue (std::round (shimmerPitchKnob.getValue()), juce::sendNotificationSync);

    // If the shift was already whole, say 7.0, setting it again changes nothing, so the new format
    // has to be asked for.
    shimmerPitchKnob.updateText();
    repaint();
}

void TalvenoriscoAudioProcessorEditor::zeroAllRandomizers()
{
    const UndoHistory::ScopedStep oneStep (undoHistory);

    // The notification must be synchronous: the attachments then write the parameters before
    // oneStep closes. Sent later, the changes would miss the step's closing snapshot.
    for (int slot = 0; slot < numSlots; ++slot)
        slotFader (slot).setValue (0.0, juce::sendNotificationSync);

    repaint();
}

void TalvenoriscoAudioProcessorEditor::zeroRandomizerAt (juce::Point<int> editorPoint)
{
    // Points outside the badges give -1 and are ignored, so callers may pass any position.
    const int slot = randomizerBadgeAt (editorPoint);

    if (slot >= 0)
        setRandomizer (slot, 0.0);
}

void TalvenoriscoAudioProcessorEditor::setRandomizer (int slot, double amount)
{
    // The fader is set without a gesture of its own: this makes it one undo step.
    const UndoHistory::ScopedStep oneStep (undoHistory);
    // Synchronous for the same reason as in zeroAllRandomizers(): the parameter has to change
    // while the step is open.
    slotFader (slot).setValue (amount, juce::sendNotificationSync);
    repaint();
}

//==============================================================================
void TalvenoriscoAudioProcessorEditor::setScaleFactor (float newScale)
{
    // Only the host's share is kept here, so a new host scale leaves the user's zoom as it is.
    hostScale = newScale;
    applyScale();
}

void TalvenoriscoAudioProcessorEditor::setZoom (float zoom, bool remember)
{
    // The limited value is the one applied and stored: a request for 3.0 is kept as 2.0. While the
    // corner grip is dragged, remember is false until the drag is reported finished.
    userZoom = juce::jlimit (UserSettings::minimumZoom, UserSettings::maximumZoom, zoom);
    applyScale();

    if (remember)
        userSettings.setEditorZoom (userZoom);
}

// The base class is named in the call because this class's setScaleFactor() calls applyScale(); an
// unqualified call would never end. A host scale of 1.5 with a zoom of 1.25 gives 1.875.
void TalvenoriscoAudioProcessorEditor::applyScale()
{
    // The framework's own scaling: the whole editor is drawn as vectors at the
    // new size, and the window around it follows.
    AudioProcessorEditor::setScaleFactor (getTotalScale());
}

bool TalvenoriscoAudioProcessorEditor::handleZoomKey (const juce::KeyPress& key)
{
    if (!key.getModifiers().isCommandDown())
        return false;

    const auto code = key.getKeyCode();

    // On many keyboards plus is the shifted equals key, so the unshifted key counts as well.
    if (code == '+' || code == '=' || code == juce::KeyPress::numberPadAdd)
        setZoom (EditorZoom::nextStep (userZoom));
    else if (code == '-' || code == juce::KeyPress::numberPadSubtract)
        setZoom (EditorZoom::previousStep (userZoom));
    else if (code == '0' || code == juce::KeyPress::numberPad0)
        setZoom (1.0f);
    else
        return false;

    // Reports the key as used even when the zoom is already at its limit, so it does not travel
    // on.
    return true;
}

void TalvenoriscoAudioProcessorEditor::showZoomMenu()
{
    juce::PopupMenu menu;
    const auto current = EditorZoom::percentOf (userZoom);

    // The percentage doubles as the item's ID, which works because IDs must not be 0: that is the
    // result for a dismissed menu.
    for (const auto percent : EditorZoom::stepsPercent)
        menu.addItem (percent, juce::String (percent) + " %", true, percent == current);

    // Returns before a choice is made. The host may close the editor meanwhile, hence the safe
    // pointer, which turns null when the editor is deleted.
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
            localAreaToGlobal (zoomBadgeArea)),
        [safeThis = juce::Component::SafePointer<TalvenoriscoAudioProcessorEditor> (this)] (int result)
        {
            // The chosen ID is the percentage, so 125 becomes a zoom of 1.25.
            if (safeThis != nullptr && result > 0)
                safeThis->setZoom ((float)result / 100.0f);
        });
}
