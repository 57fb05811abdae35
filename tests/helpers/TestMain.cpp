#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "helpers/ScopedDataHome.h"

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);

    // No test reads or writes the user's own presets.
    const testing_helpers::ScopedDataHome dataHome;
    return RUN_ALL_TESTS();
}
