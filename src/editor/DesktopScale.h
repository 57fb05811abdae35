// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <juce_core/juce_core.h>

/** The desktop's scale where the framework cannot see it. The framework takes
    a display's scale from an XSettings daemon; under a plain window manager
    none runs, and the user's scale lives in GDK_SCALE or in the Xft.dpi X
    resource instead.
*/
namespace DesktopScale
{
/** GDK_SCALE's value as a scale: a whole number from 1 to 8, else nothing. */
std::optional<double> fromGdkScale (const juce::String& value);

/** The Xft.dpi entry of X resources text (as xrdb -query prints it) divided
    by 96, for 24 to 768 dpi; else nothing.
*/
std::optional<double> fromXResources (const juce::String& resources);

/** Where no XSettings daemon runs: GDK_SCALE, else Xft.dpi / 96; nothing when
    a daemon runs (the framework follows it) or neither is set. Asks the X
    server, loading its library as the framework does. Message thread.
*/
std::optional<double> fallbackScale();
} // namespace DesktopScale
