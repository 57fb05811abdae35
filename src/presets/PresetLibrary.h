// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <juce_core/juce_core.h>

/** The user's own presets: one file per preset, in the state's own format, in a
    folder of the user's data directory. Lists, loads, saves, renames and deletes
    them; knows nothing of the processor beyond the state's format. A file that
    cannot be read or is not a state is listed with the reason, never loaded.

    Every call touches the disk: message thread or command line only, never the
    audio thread.
*/
class PresetLibrary
{
public:
    /** One file of the folder: its preset name and, when it cannot be loaded, why. */
    struct Entry
    {
        juce::String name;
        juce::File file;
        juce::String problem; // empty when the file holds a state

        bool isLoadable() const { return problem.isEmpty(); }
    };

    /** A library of the given folder, which need not exist yet. */
    explicit PresetLibrary (juce::File folderToUse = defaultFolder());

    /** $XDG_DATA_HOME/talvenorisco/presets, or ~/.local/share/talvenorisco/presets
        when XDG_DATA_HOME is unset or not an absolute path.
    */
    static juce::File defaultFolder();

    static constexpr const char* fileExtension = ".tvnpreset";

    const juce::File& getFolder() const { return folder; }

    /** Every preset file of the folder in name order, damaged ones included. */
    std::vector<Entry> list() const;

    /** Whether a user preset of that name exists. */
    bool contains (const juce::String& name) const;

    /** Why a name cannot be a preset's name, or ok: it must not be empty, start
        with a dot, hold characters a file name cannot (on any system), be longer
        than 100 characters or be a factory preset's name.
    */
    static juce::Result checkName (const juce::String& name);

    /** Reads a preset's state, refused with the reason when the file is missing,
        unreadable or not a state.
    */
    juce::Result load (const juce::String& name, juce::MemoryBlock& state) const;

    /** Writes a state as the named preset, replacing any preset of that name. The
        folder is created when needed; the file is written beside its target and
        then renamed over it, so a failed write leaves the old file whole.
    */
    juce::Result save (const juce::String& name, const juce::MemoryBlock& state) const;

    /** Gives a preset a new name; refused when a preset already has that name. */
    juce::Result rename (const juce::String& oldName, const juce::String& newName) const;

    /** Deletes a preset's file. */
    juce::Result remove (const juce::String& name) const;

private:
    juce::File fileFor (const juce::String& name) const;

    /** The state a file holds, or why it holds none. */
    static juce::Result readState (const juce::File& file, juce::MemoryBlock& state);

    juce::File folder;
};
