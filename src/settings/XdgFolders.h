// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The user's folders as the freedesktop.org base directory rules name them. */
namespace XdgFolders
{
/** The folder a variable such as XDG_CONFIG_HOME names, or homeFallback under
    the home folder (".config") when it is unset or not an absolute path, which
    those rules say to ignore.
*/
inline juce::File baseFolder (const char* variable, const char* homeFallback)
{
    const auto named = juce::SystemStats::getEnvironmentVariable (variable, {});

    return juce::File::isAbsolutePath (named)
               ? juce::File (named)
               : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (homeFallback);
}
} // namespace XdgFolders
