// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>

#include <juce_core/juce_core.h>

namespace testing_helpers
{
/** A fresh, empty folder named by an XDG variable (XDG_DATA_HOME,
    XDG_CONFIG_HOME) for the life of the object; the previous value comes back
    and the folder goes when it ends. Each folder has a name of its own, so test
    programs running side by side never share one.
*/
struct ScopedXdgHome
{
    explicit ScopedXdgHome (const char* variableToSet)
        : variable (variableToSet)
        , folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("talvenorisco-" + juce::String (variable).toLowerCase() + "-" +
                                     juce::Uuid().toString()))
        , previous (juce::SystemStats::getEnvironmentVariable (variable, {}))
    {
        folder.createDirectory();
        setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedXdgHome()
    {
        setenv (variable, previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const char* const variable;
    const juce::File folder;
    const juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedXdgHome)
};

/** A fresh XDG_DATA_HOME: where the user presets live. */
struct ScopedDataHome : ScopedXdgHome
{
    ScopedDataHome()
        : ScopedXdgHome ("XDG_DATA_HOME")
    {
    }

    juce::File presetFolder() const { return folder.getChildFile ("talvenorisco/presets"); }
};
} // namespace testing_helpers
