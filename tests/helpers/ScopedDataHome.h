#pragma once

#include <cstdlib>

#include <juce_core/juce_core.h>

namespace testing_helpers
{
/** A fresh, empty XDG_DATA_HOME for the life of the object; the previous one
    comes back and the folder goes when it ends.
*/
struct ScopedDataHome
{
    ScopedDataHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("talvenorisco-data-home", "", false))
        , previous (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
    {
        folder.createDirectory();
        setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedDataHome()
    {
        setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File presetFolder() const { return folder.getChildFile ("talvenorisco/presets"); }

    const juce::File folder;
    const juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedDataHome)
};
} // namespace testing_helpers
