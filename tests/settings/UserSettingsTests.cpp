// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>

#include <gtest/gtest.h>

#include "settings/UserSettings.h"

namespace
{
/** Points XDG_CONFIG_HOME (and HOME) at scratch folders for one test, and puts them back. */
struct UserSettingsTest : ::testing::Test
{
    UserSettingsTest()
    {
        configHome.createDirectory();
        home.createDirectory();
        setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~UserSettingsTest() override
    {
        setenv ("XDG_CONFIG_HOME", savedConfigHome.toRawUTF8(), 1);
        setenv ("HOME", savedHome.toRawUTF8(), 1);
        configHome.deleteRecursively();
        home.deleteRecursively();
    }

    static juce::File scratch (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile (juce::String (name) + "-" + juce::Uuid().toString());
    }

    const juce::String savedConfigHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const juce::String savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const juce::File configHome = scratch ("talvenorisco-config");
    const juce::File home = scratch ("talvenorisco-home");
};

TEST_F (UserSettingsTest, ZoomIsOneUntilSetAndNothingIsWrittenByReading)
{
    UserSettings settings;
    EXPECT_EQ (settings.getEditorZoom(), 1.0f);
    EXPECT_FALSE (configHome.getChildFile ("talvenorisco").exists());
}

TEST_F (UserSettingsTest, ZoomIsWrittenAtOnceUnderXdgConfigHomeAndReadByTheNextInstance)
{
    UserSettings first;
    first.setEditorZoom (1.5f);

    const auto file = configHome.getChildFile ("talvenorisco/settings.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("editorZoom"));

    EXPECT_EQ (UserSettings().getEditorZoom(), 1.5f);
}

TEST_F (UserSettingsTest, ZoomIsKeptWithinItsRangeWhenWrittenAndWhenRead)
{
    UserSettings settings;
    settings.setEditorZoom (5.0f);
    EXPECT_EQ (UserSettings().getEditorZoom(), 2.0f);
    settings.setEditorZoom (0.1f);
    EXPECT_EQ (UserSettings().getEditorZoom(), 0.75f);

    // A file edited by hand to an absurd or unreadable value
    const auto file = configHome.getChildFile ("talvenorisco/settings.xml");

    for (const auto* value : {"1e9", "-3", "nan", "zoom"})
    {
        file.replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                                            "<VALUE name=\"editorZoom\" val=\"") +
                              value + "\"/></PROPERTIES>\n");
        const auto zoom = UserSettings().getEditorZoom();
        EXPECT_GE (zoom, 0.75f) << value;
        EXPECT_LE (zoom, 2.0f) << value;
    }
}

TEST_F (UserSettingsTest, FolderFallsBackToDotConfigWhenXdgConfigHomeIsUnsetOrRelative)
{
    const auto expected = home.getChildFile (".config/talvenorisco");

    unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (UserSettings::getFolder(), expected);

    setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (UserSettings::getFolder(), expected);

    UserSettings().setEditorZoom (1.25f);
    EXPECT_TRUE (expected.getChildFile ("settings.xml").existsAsFile());
}
} // namespace
