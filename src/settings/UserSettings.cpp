// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserSettings.h"

#include <cmath>

#include "XdgFolders.h"

namespace
{
const char* const editorZoomKey = "editorZoom";

juce::PropertiesFile::Options fileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "talvenorisco";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Written as soon as a value changes: several editors may share the file.
    options.millisecondsBeforeSaving = -1;
    return options;
}

float limitedZoom (double zoom)
{
    if (!std::isfinite (zoom))
        return 1.0f;

    return juce::jlimit (UserSettings::minimumZoom, UserSettings::maximumZoom, (float)zoom);
}
} // namespace

UserSettings::UserSettings()
    : properties (
          std::make_unique<juce::PropertiesFile> (getFolder().getChildFile ("settings.xml"), fileOptions()))
{
}

UserSettings::~UserSettings() = default;

juce::File UserSettings::getFolder()
{
    return XdgFolders::baseFolder ("XDG_CONFIG_HOME", ".config").getChildFile ("talvenorisco");
}

float UserSettings::getEditorZoom() const
{
    return limitedZoom (properties->getDoubleValue (editorZoomKey, 1.0));
}

void UserSettings::setEditorZoom (float zoom)
{
    properties->setValue (editorZoomKey, (double)limitedZoom (zoom));

    if (properties->getFile().getParentDirectory().createDirectory())
        properties->saveIfNeeded();
}
