// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <memory>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "EditorLayout.h"
#include "EditorZoom.h"
#include "PresetBrowser.h"
#include "UndoHistory.h"
#include "processor/TalvenoriscoAudioProcessor.h"
#include "settings/UserSettings.h"
#include "style/EditorPainting.h"
#include "style/OrvynFader.h"
#include "style/OrvynKnob.h"
#include "style/OrvynLookAndFeel.h"

/** The plugin window: thirteen knobs, twelve randomizer faders and two
    switches bound to the parameters, plus the controls it paints itself (the
    preset bar, the pitch-lock padlock, the "ZERO ALL RND" pill, the randomizer
    badges) and an info panel explaining whatever the pointer is over.

    Its own size is fixed at 940 x 490; the window shows it scaled by the
    user's zoom (0.75 to 2.0, from the "TV1" badge's menu, Ctrl with plus,
    minus or 0, or the corner grip) times the host's or the desktop's scale.
    Everything here runs on the message thread.
*/
class TalvenoriscoAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit TalvenoriscoAudioProcessorEditor (TalvenoriscoAudioProcessor&);
    ~TalvenoriscoAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo; Ctrl with plus or minus
        steps the zoom through the menu's steps, Ctrl+0 returns it to 100 %. */
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The host's (or the framework's) scale; the editor's transform is this times the user's zoom. */
    void setScaleFactor (float newScale) override;

    /** The user's zoom, 0.75 to 2.0. */
    float getZoom() const { return userZoom; }

    /** Zooms the editor (limited to 0.75 .. 2.0); remember stores it in the user's settings. */
    void setZoom (float zoom, bool remember = true);

    /** The scale the editor is drawn at: host or desktop scale times the user's zoom. */
    float getTotalScale() const { return hostScale * desktopScale * userZoom; }

    /** The 33 ms refresh: each knob's randomizer overlay, the shimmer pitch
        box's format, the padlock and preset bar when the host changed them
        and, while a randomizer is hovered, the info panel.
    */
    void timerCallback() override;

    /** The hover state, fader values, program name and pitch lock that paint draws from. */
    EditorPaintState getPaintState() const;

    /** True when SHIMMER_PITCH_LOCK exists and its plain value is above 0.5. */
    bool isPitchLocked() const;

    /** The randomizer slot (0..11) whose badge area (EditorLayout::badgeArea)
        holds an editor point, or -1.
    */
    static int randomizerBadgeAt (juce::Point<int> editorPoint);

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    static OrvynKnob TalvenoriscoAudioProcessorEditor::*knobMember (int slot);
    static OrvynFader TalvenoriscoAudioProcessorEditor::*faderMember (int slot);
    OrvynKnob& slotKnob (int slot) { return this->*knobMember (slot); }
    OrvynFader& slotFader (int slot) { return this->*faderMember (slot); }
    const OrvynFader& slotFader (int slot) const { return this->*faderMember (slot); }

    void setUpKnob (OrvynKnob& knob);
    void setUpFader (OrvynFader& fader);
    void setUpButton (juce::TextButton& button, const juce::String& text);
    void createAttachments();
    void installValueText();
    void refreshKnobOverlay (int slot);

    /** A host may switch the lock or the program without the editor: repaints
        the padlock and the preset bar when they no longer show what they drew.
    */
    void repaintWhatTheHostChanged();

    juce::Point<int> editorPosition (const juce::MouseEvent& e);
    void setHoverAndRepaint (int code, int slot);
    void highlight (bool& flag, int code, std::initializer_list<bool*> flagsToClear);
    void clearHighlight (bool& flag, std::optional<int> codeToGiveUp = {});

    void showZoomMenu();
    void applyScale();
    bool handleZoomKey (const juce::KeyPress&);

    void stepProgram (int offset);
    void showPresetMenu();
    void togglePitchLock();
    void zeroAllRandomizers();
    void zeroRandomizerAt (juce::Point<int> editorPoint);
    void setRandomizer (int slot, double amount);

    TalvenoriscoAudioProcessor& audioProcessor;
    OrvynLookAndFeel lookAndFeel;
    UndoHistory undoHistory{audioProcessor};
    PresetBrowser presetBrowser{audioProcessor, undoHistory};
    juce::String shownPresetName;

    UserSettings userSettings;
    float userZoom = 1.0f;
    float hostScale = 1.0f;
    float desktopScale = 1.0f; // the standalone's desktop scale where the framework sees none

    int hoverTarget = EditorLayout::hoverNothing;
    int hoveredRandomizer = -1;
    bool zeroAllHovered = false;
    bool lockHovered = false;
    bool prevHovered = false;
    bool nextHovered = false;
    bool presetHovered = false;
    bool paintedPitchLock = false;

    OrvynKnob predelayKnob, sizeKnob, decayKnob, feedbackKnob, diffusionKnob, mixKnob, lowCutKnob,
        highCutKnob, modKnob, warpKnob, shimmerMixKnob, shimmerPitchKnob;
    OrvynFader predelayRndFader, sizeRndFader, decayRndFader, feedbackRndFader, diffusionRndFader,
        mixRndFader, lowCutRndFader, highCutRndFader, modRndFader, warpRndFader, shimmerMixRndFader,
        shimmerPitchRndFader;
    OrvynKnob outGainKnob;
    juce::TextButton reverseButton;
    juce::TextButton freezeButton;
    EditorZoom::Corner zoomCorner;

    // Declared after the controls so that they let go of them first.
    std::array<std::unique_ptr<SliderAttachment>, numSlots + 1>
        knobAttachments;                                                // slot knobs, then output gain
    std::array<std::unique_ptr<ButtonAttachment>, 2> buttonAttachments; // REVERSE, FREEZE
    std::array<std::unique_ptr<SliderAttachment>, numSlots> faderAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvenoriscoAudioProcessorEditor)
};
