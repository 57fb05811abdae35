// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetLibrary.h"

#include "processor/FactoryPresets.h"
#include "processor/StatePersistence.h"
#include "processor/TalvenoriscoAudioProcessor.h"
#include "settings/XdgFolders.h"

namespace
{
constexpr int maxNameLength = 100;

// Characters that cannot stand in a file name on one system or another: a preset
// made here must stay a file wherever it is shared.
const juce::String forbiddenCharacters ("\"*/:<>?\\|");

bool writeWhole (const juce::File& file, const juce::MemoryBlock& data)
{
    juce::FileOutputStream out (file);

    if (!out.openedOk() || !out.write (data.getData(), data.getSize()))
        return false;

    out.flush();
    return out.getStatus().wasOk();
}

bool isFactoryPresetName (const juce::String& name)
{
    for (const auto& preset : factoryPresets)
    {
        const juce::String factoryName (preset.name);

        if (name.equalsIgnoreCase (factoryName) ||
            name.equalsIgnoreCase (factoryName.fromFirstOccurrenceOf (". ", false, false)))
            return true;
    }

    return false;
}
} // namespace

PresetLibrary::PresetLibrary (juce::File folderToUse)
    : folder (std::move (folderToUse))
{
}

juce::File PresetLibrary::defaultFolder()
{
    return XdgFolders::baseFolder ("XDG_DATA_HOME", ".local/share").getChildFile ("talvenorisco/presets");
}

std::vector<PresetLibrary::Entry> PresetLibrary::list() const
{
    std::vector<Entry> entries;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles,
                                                   false, juce::String ("*") + fileExtension))
    {
        // A file put here by hand may bear a name no preset can have.
        const auto name = file.getFileNameWithoutExtension();
        juce::MemoryBlock state;
        auto loadable = checkName (name);

        if (loadable.wasOk())
            loadable = readState (file, state);

        entries.push_back ({name, file, loadable.getErrorMessage()});
    }

    std::sort (entries.begin(), entries.end(),
               [] (const Entry& a, const Entry& b) { return a.name.compareNatural (b.name) < 0; });
    return entries;
}

bool PresetLibrary::contains (const juce::String& name) const
{
    return checkName (name).wasOk() && fileFor (name).existsAsFile();
}

juce::Result PresetLibrary::checkName (const juce::String& name)
{
    if (name.trim().isEmpty())
        return juce::Result::fail ("A preset needs a name.");

    if (name != name.trim())
        return juce::Result::fail ("A preset name cannot start or end with a space.");

    if (name.startsWithChar ('.'))
        return juce::Result::fail ("A preset name cannot start with a dot.");

    if (name.length() > maxNameLength)
        return juce::Result::fail ("A preset name can be at most " + juce::String (maxNameLength) +
                                   " characters long.");

    for (auto character : name)
        if (character < ' ' || forbiddenCharacters.containsChar (character))
            return juce::Result::fail ("A preset name cannot contain control characters or any of " +
                                       forbiddenCharacters + " (it is also the preset's file name).");

    if (isFactoryPresetName (name))
        return juce::Result::fail ("\"" + name + "\" is the name of a factory preset.");

    return juce::Result::ok();
}

juce::Result PresetLibrary::load (const juce::String& name, juce::MemoryBlock& state) const
{
    if (auto valid = checkName (name); valid.failed())
        return valid;

    const auto file = fileFor (name);

    if (!file.existsAsFile())
        return juce::Result::fail ("There is no user preset \"" + name + "\" in " + folder.getFullPathName());

    if (auto read = readState (file, state); read.failed())
        return juce::Result::fail ("The preset \"" + name + "\" cannot be loaded: " + read.getErrorMessage());

    return juce::Result::ok();
}

juce::Result PresetLibrary::save (const juce::String& name, const juce::MemoryBlock& state) const
{
    if (auto valid = checkName (name); valid.failed())
        return valid;

    if (auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail ("Cannot create the preset folder " + folder.getFullPathName() + ": " +
                                   created.getErrorMessage());

    const auto target = fileFor (name);
    // Hidden, so a save cut short never lists as a preset.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    if (!writeWhole (temporary.getFile(), state))
        return juce::Result::fail ("Cannot write in the preset folder " + folder.getFullPathName());

    if (!temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Cannot replace " + target.getFullPathName());

    return juce::Result::ok();
}

juce::Result PresetLibrary::rename (const juce::String& oldName, const juce::String& newName) const
{
    if (auto valid = checkName (newName); valid.failed())
        return valid;

    if (!contains (oldName))
        return juce::Result::fail ("There is no user preset \"" + oldName + "\".");

    // Only the letter case may change when the new name is already taken: that is the same preset.
    if (contains (newName) && !oldName.equalsIgnoreCase (newName))
        return juce::Result::fail ("A preset named \"" + newName + "\" already exists.");

    if (!fileFor (oldName).moveFileTo (fileFor (newName)))
        return juce::Result::fail ("Cannot rename the preset \"" + oldName + "\".");

    return juce::Result::ok();
}

juce::Result PresetLibrary::remove (const juce::String& name) const
{
    if (!contains (name))
        return juce::Result::fail ("There is no user preset \"" + name + "\".");

    if (!fileFor (name).deleteFile())
        return juce::Result::fail ("Cannot delete the preset \"" + name + "\".");

    return juce::Result::ok();
}

juce::File PresetLibrary::fileFor (const juce::String& name) const
{
    return folder.getChildFile (name + fileExtension);
}

juce::Result PresetLibrary::readState (const juce::File& file, juce::MemoryBlock& state)
{
    if (auto read = StatePersistence::readFile (file, state); read.failed())
        return read;

    std::unique_ptr<juce::XmlElement> xml;

    if (auto parsed = StatePersistence::parse (state.getData(), (int)state.getSize(), xml); parsed.failed())
        return parsed;

    if (!xml->hasTagName (TalvenoriscoAudioProcessor::stateType))
        return juce::Result::fail ("its root element is <" + xml->getTagName() + ">, not <" +
                                   TalvenoriscoAudioProcessor::stateType + ">");

    return juce::Result::ok();
}
