// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <juce_data_structures/juce_data_structures.h>

/** The settings that belong to the user rather than to a session: kept in
    $XDG_CONFIG_HOME/talvenorisco/settings.xml (~/.config when the variable is
    unset or not an absolute path), shared by every host and the standalone
    application, and never part of the plugin's state. This class owns the
    file's keys. Message thread only; reading and writing touch the disk.
*/
class UserSettings
{
public:
    /** Opens (or prepares to create) the user's settings file. */
    UserSettings();
    ~UserSettings();

    /** The folder of the settings file, from XDG_CONFIG_HOME as it is now. */
    static juce::File getFolder();

    /** The editor's zoom, a scale of 0.75 to 2.0 (1.0 when never set or unreadable). */
    float getEditorZoom() const;

    /** Stores the editor's zoom (limited to 0.75 .. 2.0) and writes the file at once. */
    void setEditorZoom (float zoom);

    static constexpr float minimumZoom = 0.75f;
    static constexpr float maximumZoom = 2.0f;

private:
    std::unique_ptr<juce::PropertiesFile> properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserSettings)
};
