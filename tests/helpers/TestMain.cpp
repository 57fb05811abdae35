// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "helpers/ScopedDataHome.h"

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // No test reads or writes the user's own settings (the editor's zoom) or presets.
    const testing_helpers::ScopedXdgHome configHome ("XDG_CONFIG_HOME");
    const testing_helpers::ScopedDataHome dataHome;

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
