// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetBrowser.h"

#include "processor/FactoryPresets.h"
#include "processor/TalvenoriscoAudioProcessor.h"

namespace
{
// Connects the preset bar and its menu to the processor and to the user's preset library. The name
// stored in the processor's state identifies the loaded preset; it is looked up among the factory
// presets first and in the library otherwise. Menu choices and dialogs finish in asynchronous
// callbacks, which hold weak references because the browser or the editor may be gone by then.
// Operations that change preset files drop the memo of reference values, read the user list again
// and then report through onChange.
const juce::String modifiedMark (" *");

// Gives -1 for a name that is no factory preset, which callers take to mean a user preset. Since
// they ask here first, a factory name wins over a user file with the same name.
int factoryIndexOf (const juce::String& name)
{
    for (int index = 0; index < numFactoryPresets; ++index)
        if (name == factoryPresets[(size_t)index].name)
            return index;

    return -1;
}

void showProblem (juce::Component& parent, const juce::String& title, const juce::String& reason)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, reason, "OK",
                                            &parent);
}

/** The framework's alert window with one text field; onName receives the text
    when the user confirms and is never called on cancel.
*/
void askForName (juce::Component& parent, const juce::String& title, const juce::String& message,
                 const juce::String& initialName, const juce::String& confirmText,
                 std::function<void (const juce::String&)> onName)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, &parent);
    window->addTextEditor ("name", initialName);
    window->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window is deleted after its callback has run.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [window, onName = std::move (onName)] (int result)
                                 {
                                     // 1 is the confirm button's value from above. The text is
                                     // read while the window still exists, and trimmed, so " Pad "
                                     // arrives as "Pad".
                                     if (result == 1)
                                         onName (window->getTextEditorContents ("name").trim());
                                 }),
                             true);
}

void askToConfirm (juce::Component& parent, const juce::String& title, const juce::String& message,
                   const juce::String& confirmText, std::function<void()> onConfirm)
{
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, confirmText,
                                        "Cancel", &parent,
                                        juce::ModalCallbackFunction::create (
                                            [onConfirm = std::move (onConfirm)] (int result)
                                            {
                                                // The box reports 1 for the confirm button and 0 for
                                                // cancel.
                                                if (result == 1)
                                                    onConfirm();
                                            }));
}
} // namespace

PresetBrowser::PresetBrowser (TalvenoriscoAudioProcessor& p, UndoHistory& history,
                              PresetLibrary presetLibrary)
    : processor (p)
    , undoHistory (history)
    , library (std::move (presetLibrary))
{
    // Fills the list at once, so problems() can report before the menu has ever been opened.
    refreshUserPresets();
}

//==============================================================================
juce::String PresetBrowser::displayName() const
{
    const auto name = processor.getLoadedPresetName();
    const auto& presetValues = referenceFor (name);

    // Without reference values there is nothing to compare with, so the name is shown unmarked.
    if (presetValues.has_value() && !ParameterSnapshot::of (processor).hasSameValuesAs (*presetValues))
        return name + modifiedMark;

    return name;
}

// Returns the memo itself, so the result is valid only until a call with another name overwrites
// it. A preset that could not be read is remembered as empty too, which avoids going back to the
// disk on every call. The memo is keyed by name alone, so code that changes a preset's file must
// reset referenceName.
const std::optional<ParameterSnapshot>& PresetBrowser::referenceFor (const juce::String& name) const
{
    if (referenceName == name)
        return reference;

    referenceName = name;
    reference.reset();

    if (const int index = factoryIndexOf (name); index >= 0)
    {
        reference = ParameterSnapshot::ofFactoryPreset (index);
    }
    else
    {
        juce::MemoryBlock state;
        ParameterSnapshot snapshot;

        // The snapshot becomes the reference only when both the file and its contents could be
        // read; otherwise the reference stays empty.
        if (library.load (name, state).wasOk() && ParameterSnapshot::ofState (state, snapshot).wasOk())
            reference = std::move (snapshot);
    }

    return reference;
}

juce::String PresetBrowser::problems() const
{
    juce::StringArray lines;

    for (const auto& entry : userPresets)
        if (!entry.isLoadable())
            lines.add (entry.name + ": " + entry.problem);

    return lines.joinIntoString ("\n");
}

//==============================================================================
void PresetBrowser::refreshUserPresets()
{
    userPresets = library.list();
}

// Sets the order that step() walks through. Entries that cannot be loaded are left out, so the
// arrows pass over them.
std::vector<juce::String> PresetBrowser::loadablePresetNames() const
{
    std::vector<juce::String> names;

    for (const auto& preset : factoryPresets)
        names.emplace_back (preset.name);

    for (const auto& entry : userPresets)
        if (entry.isLoadable())
            names.push_back (entry.name);

    return names;
}

bool PresetBrowser::isUserPresetLoaded() const
{
    return library.contains (processor.getLoadedPresetName());
}

void PresetBrowser::step (int offset)
{
    // Picks up files added or removed since the last look, so that the position below is found in
    // a current list.
    refreshUserPresets();
    const auto names = loadablePresetNames();
    const auto count = (int)names.size();
    const auto current = std::find (names.begin(), names.end(), processor.getLoadedPresetName());
    // A loaded name that is no longer in the list, such as a deleted user preset, has no position;
    // stepping then starts from the processor's current program.
    const int index =
        current != names.end() ? (int)std::distance (names.begin(), current) : processor.getCurrentProgram();

    // C++ keeps the sign in a remainder, hence the added count. With 10 names, going back from
    // index 0 gives -1 % 10 = -1, then -1 + 10 = 9, the last name.
    loadPreset (names[(size_t)(((index + offset) % count + count) % count)]);
}

void PresetBrowser::loadPreset (const juce::String& name)
{
    // Stays alive until the function returns, so both ways of loading below, and the change
    // report, happen within the one step.
    const UndoHistory::ScopedStep oneStep (undoHistory);

    if (const int index = factoryIndexOf (name); index >= 0)
    {
        processor.setCurrentProgram (index);
    }
    else
    {
        juce::MemoryBlock state;

        // When the file cannot be read, the processor is left as it was.
        if (library.load (name, state).wasOk())
            processor.restorePreset (state, name);
    }

    changed();
}

//==============================================================================
void PresetBrowser::showMenu (juce::Component& parent, juce::Rectangle<int> targetScreenArea)
{
    // Must come before the items are added, because a user item's id is its position in this list.
    refreshUserPresets();
    const auto loaded = processor.getLoadedPresetName();

    juce::PopupMenu menu;

    for (int index = 0; index < numFactoryPresets; ++index)
    {
        const juce::String name (factoryPresets[(size_t)index].name);
        menu.addItem (firstFactoryId + index, name, true, name == loaded);
    }

    menu.addSeparator();

    for (size_t i = 0; i < userPresets.size(); ++i)
    {
        const auto& entry = userPresets[i];
        // An entry that cannot be loaded is still listed, but disabled. The third user preset gets
        // id 1002.
        menu.addItem (firstUserId + (int)i, entry.name, entry.isLoadable(), entry.name == loaded);
    }

    // Rename and delete act on the loaded preset, so they are enabled only when the library holds
    // it.
    const bool userPresetLoaded = isUserPresetLoaded();
    menu.addItem (saveId, "Save preset...");
    menu.addItem (renameId, "Rename preset...", userPresetLoaded);
    menu.addItem (deleteId, "Delete preset", userPresetLoaded);
    menu.addItem (showFolderId, "Show preset folder");

    // The editor may close while the menu is open: the callback checks it still exists.
    // Over the editor, the menu takes its zoom.
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&parent).withTargetScreenArea (targetScreenArea),
        [safeThis = juce::WeakReference<PresetBrowser> (this),
         safeParent = juce::Component::SafePointer<juce::Component> (&parent)] (int result)
        {
            if (safeThis != nullptr && safeParent != nullptr)
                safeThis->handleMenuResult (result, *safeParent);
        });
}

// Turns an id back into a list position by subtracting the first id of its range; the size check
// keeps the index inside the current list. A dismissed menu gives 0, which matches no branch.
void PresetBrowser::handleMenuResult (int result, juce::Component& parent)
{
    if (result >= firstFactoryId && result < firstFactoryId + numFactoryPresets)
        loadPreset (factoryPresets[(size_t)(result - firstFactoryId)].name);
    else if (result >= firstUserId && result < firstUserId + (int)userPresets.size())
        loadPreset (userPresets[(size_t)(result - firstUserId)].name);
    else if (result == saveId)
        askToSave (parent);
    else if (result == renameId)
        askToRename (parent);
    else if (result == deleteId)
        askToDelete (parent);
    else if (result == showFolderId)
        showFolder();
}

//==============================================================================
void PresetBrowser::askToSave (juce::Component& parent)
{
    const auto loaded = processor.getLoadedPresetName();
    // A user preset offers its own name, so saving over it takes only a confirmation. A factory
    // preset's name is not offered unless the library has one like it.
    const auto proposal = library.contains (loaded) ? loaded : juce::String();

    askForName (
        parent, "Save preset", "Name of the preset:", proposal, "Save",
        [safeThis = juce::WeakReference<PresetBrowser> (this),
         safeParent = juce::Component::SafePointer<juce::Component> (&parent)] (const juce::String& name)
        {
            if (safeThis == nullptr || safeParent == nullptr)
                return;

            // Checked before the library is searched, so an unusable name is explained and never
            // leads to the replace question.
            if (auto valid = PresetLibrary::checkName (name); valid.failed())
                return showProblem (*safeParent, "Cannot save the preset", valid.getErrorMessage());

            if (!safeThis->library.contains (name))
                return safeThis->save (name);

            askToConfirm (*safeParent, "Replace preset",
                          "A preset named \"" + name + "\" already exists. Replace it?", "Replace",
                          [safeThis, name]
                          {
                              // This runs after a second dialog, so the earlier check no longer
                              // counts and is made again.
                              if (safeThis != nullptr)
                                  safeThis->save (name);
                          });
        });
}

void PresetBrowser::save (const juce::String& name)
{
    // The file records its own name, as a state saved after loading it would.
    auto& state = processor.apvts.state;
    // Kept so that a failed save can put it back.
    const auto previousName = state.getProperty (TalvenoriscoAudioProcessor::presetNameAttribute);
    // Must be set before the state is written out below. The null undo manager keeps the change of
    // name out of the undo history.
    state.setProperty (TalvenoriscoAudioProcessor::presetNameAttribute, name, nullptr);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto saved = library.save (name, blob);

    if (saved.failed())
    {
        // Nothing was saved under the new name, so the state goes back to naming the preset that
        // was loaded.
        state.setProperty (TalvenoriscoAudioProcessor::presetNameAttribute, previousName, nullptr);
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                "Cannot save the preset", saved.getErrorMessage());
    }

    // Replacing a preset keeps its name but changes its values, which the memo's comparison by
    // name would not notice.
    referenceName.reset();
    refreshUserPresets();
    changed();
}

void PresetBrowser::askToRename (juce::Component& parent)
{
    const auto oldName = processor.getLoadedPresetName();

    askForName (parent, "Rename preset", "New name of \"" + oldName + "\":", oldName, "Rename",
                [safeThis = juce::WeakReference<PresetBrowser> (this),
                 safeParent = juce::Component::SafePointer<juce::Component> (&parent),
                 oldName] (const juce::String& newName)
                {
                    if (safeThis == nullptr || safeParent == nullptr)
                        return;

                    // On failure this returns before the loaded name, the memo or the list is
                    // touched.
                    if (auto renamed = safeThis->library.rename (oldName, newName); renamed.failed())
                        return showProblem (*safeParent, "Cannot rename the preset",
                                            renamed.getErrorMessage());

                    // Another preset may have been loaded while the dialog was open; its name must
                    // then stay.
                    if (safeThis->processor.getLoadedPresetName() == oldName)
                        safeThis->processor.apvts.state.setProperty (
                            TalvenoriscoAudioProcessor::presetNameAttribute, newName, nullptr);

                    safeThis->referenceName.reset();
                    safeThis->refreshUserPresets();
                    safeThis->changed();
                });
}

void PresetBrowser::askToDelete (juce::Component& parent)
{
    // Captured now, so the preset named in the question is the one deleted, even if another is
    // loaded before the answer.
    const auto name = processor.getLoadedPresetName();

    askToConfirm (parent, "Delete preset", "Delete the preset \"" + name + "\"?", "Delete",
                  [safeThis = juce::WeakReference<PresetBrowser> (this),
                   safeParent = juce::Component::SafePointer<juce::Component> (&parent), name]
                  {
                      if (safeThis == nullptr || safeParent == nullptr)
                          return;

                      // A failure is reported, but the refresh below still runs, so the list shows
                      // what is really in the folder. The current sound is not touched either way.
                      if (auto removed = safeThis->library.remove (name); removed.failed())
                          showProblem (*safeParent, "Cannot delete the preset", removed.getErrorMessage());

                      safeThis->referenceName.reset();
                      safeThis->refreshUserPresets();
                      safeThis->changed();
                  });
}

void PresetBrowser::showFolder()
{
    // Creating a folder that already exists counts as success, so this also works before the first
    // preset is saved. The 0 asks for none of the viewer's output.
    const auto& folder = library.getFolder();

    // The path goes to the viewer as one argument, never through a shell.
    if (folder.createDirectory().wasOk())
        folderViewer.start (juce::StringArray{"xdg-open", folder.getFullPathName()}, 0);
}

void PresetBrowser::changed()
{
    // The callback is optional, and an empty std::function would throw if called.
    if (onChange != nullptr)
        onChange();
}
