// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopScale.h"

#include <X11/Xlib.h>

namespace
{
// Finds a display scale in the GDK_SCALE variable or in the X resources. One short connection to
// the X server copies what is needed into an XServerView, and the scale is then decided from that
// copy alone. The two parsers depend only on the text they are given and return an empty optional
// for input they do not accept, which lets fallbackScale try them in turn.
constexpr double referenceDpi = 96.0;

/** What the X server says: whether an XSettings daemon owns its selection, and
    the resources xrdb loaded. The library is opened at run time, as the
    framework opens it, so the plugin does not link it.
*/
struct XServerView
{
    bool hasXSettings = false;
    juce::String resources;
};

XServerView askXServer()
{
    // Closes the library when it goes out of scope, so the function pointers below must not be
    // kept beyond this call.
    juce::DynamicLibrary x11;

    if (!x11.open ("libX11.so.6"))
        return {};

    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*) (Display*);
    using DefaultScreen = int (*) (Display*);
    using InternAtom = Atom (*) (Display*, const char*, Bool);
    using GetSelectionOwner = Window (*) (Display*, Atom);
    using ResourceManagerString = char* (*)(Display*);

    auto openDisplay = (OpenDisplay)x11.getFunction ("XOpenDisplay");
    auto closeDisplay = (CloseDisplay)x11.getFunction ("XCloseDisplay");
    auto defaultScreen = (DefaultScreen)x11.getFunction ("XDefaultScreen");
    auto internAtom = (InternAtom)x11.getFunction ("XInternAtom");
    auto getSelectionOwner = (GetSelectionOwner)x11.getFunction ("XGetSelectionOwner");
    auto resourceManagerString = (ResourceManagerString)x11.getFunction ("XResourceManagerString");

    // Any missing function gives the default view, which reads as no daemon and no resources, so
    // GDK_SCALE can still apply.
    if (openDisplay == nullptr || closeDisplay == nullptr || defaultScreen == nullptr ||
        internAtom == nullptr || getSelectionOwner == nullptr || resourceManagerString == nullptr)
        return {};

    auto* display = openDisplay (nullptr);

    if (display == nullptr)
        return {};

    XServerView view;
    // The selection is named per screen: default screen 0 gives _XSETTINGS_S0.
    const auto selection = "_XSETTINGS_S" + juce::String (defaultScreen (display));
    view.hasXSettings =
        getSelectionOwner (display, internAtom (display, selection.toRawUTF8(), False)) != None;

    // Xlib owns this text, so it is copied before the display is closed.
    if (const auto* resources = resourceManagerString (display))
        view.resources = juce::String::fromUTF8 (resources);

    closeDisplay (display);
    return view;
}
} // namespace

namespace DesktopScale
{
std::optional<double> fromGdkScale (const juce::String& value)
{
    const auto trimmed = value.trim();

    // Signs and decimal points are refused here, so "1.5" gives nothing instead of being cut to 1.
    if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789"))
        return {};

    const auto scale = trimmed.getIntValue();

    if (scale < 1 || scale > 8)
        return {};

    return (double)scale;
}

std::optional<double> fromXResources (const juce::String& resources)
{
    for (const auto& line : juce::StringArray::fromLines (resources))
    {
        const auto name = line.upToFirstOccurrenceOf (":", false, false).trim();

        if (name != "Xft.dpi")
            continue;

        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

        // The first Xft.dpi line decides: a bad value ends the search and later lines are not
        // tried.
        if (value.isEmpty() || !value.containsOnly ("0123456789."))
            return {};

        const auto dpi = value.getDoubleValue();

        if (dpi < 24.0 || dpi > 8.0 * referenceDpi)
            return {};

        // For example, 144 dpi gives 1.5.
        return dpi / referenceDpi;
    }

    return {};
}

std::optional<double> fallbackScale()
{
    const auto view = askXServer();

    if (view.hasXSettings)
        return {};

    if (const auto gdkScale = fromGdkScale (juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {})))
        return gdkScale;

    return fromXResources (view.resources);
}
} // namespace DesktopScale
