// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterIds.h"

/** Builds the 28 parameters in host order. Called once by the processor's
    constructor; allocates, so never call it from the audio thread.
*/
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
