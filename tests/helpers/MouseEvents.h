// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_helpers
{
/** A mouse event for target at position (in its own coordinates), with the
    button pressed at downAt: a drag when the two differ.
*/
inline juce::MouseEvent mouseEventOn (juce::Component& target, juce::Point<float> position,
                                      juce::Point<float> downAt, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            mods,
            juce::MouseInputSource::defaultPressure,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            &target,
            &target,
            now,
            downAt,
            now,
            clicks,
            position != downAt};
}
} // namespace testing_helpers
