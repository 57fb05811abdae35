// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "UndoHistory.h"
#include "presets/ParameterSnapshot.h"
#include "presets/PresetLibrary.h"

class TalvenoriscoAudioProcessor;

/** The preset bar's behaviour: the preset menu (factory presets, the user's
    presets and their commands), stepping with the arrows and the wheel, and the
    name the bar shows. Every preset load is one undo step. Message thread only.
*/
class PresetBrowser
{
public:
    PresetBrowser (TalvenoriscoAudioProcessor&, UndoHistory&, PresetLibrary = PresetLibrary());

    /** The loaded preset's name, with " *" once any parameter differs from the preset's value. */
    juce::String displayName() const;

    /** Why user presets cannot be loaded, one line each; empty when all can. */
    juce::String problems() const;

    /** Moves through the factory presets, then the user's, wrapping at either end. */
    void step (int offset);

    /** Opens the preset menu under a screen area; dialogs it opens centre on the parent. */
    void showMenu (juce::Component& parent, juce::Rectangle<int> targetScreenArea);

    /** Asks for a name and saves the current sound as a user preset. */
    void askToSave (juce::Component& parent);

    /** Called after anything the bar shows may have changed. */
    std::function<void()> onChange;

private:
    enum MenuIds
    {
        firstFactoryId = 1,
        firstUserId = 1000,
        saveId = 100000,
        renameId,
        deleteId,
        showFolderId
    };

    void refreshUserPresets();
    std::vector<juce::String> loadablePresetNames() const;
    bool isUserPresetLoaded() const;

    void handleMenuResult (int result, juce::Component& parent);
    void loadPreset (const juce::String& name);
    void save (const juce::String& name);
    void askToRename (juce::Component& parent);
    void askToDelete (juce::Component& parent);
    void showFolder();
    void changed();

    const std::optional<ParameterSnapshot>& referenceFor (const juce::String& name) const;

    TalvenoriscoAudioProcessor& processor;
    UndoHistory& undoHistory;
    PresetLibrary library;
    std::vector<PresetLibrary::Entry> userPresets;
    // A memo of the loaded preset's values, read again when another preset is loaded.
    mutable std::optional<juce::String> referenceName;
    mutable std::optional<ParameterSnapshot> reference;
    juce::ChildProcess folderViewer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBrowser)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
