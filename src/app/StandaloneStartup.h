// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "StandaloneOptions.h"

/** The steps that put the standalone app's command line into effect, shared by
    the windowed and the headless app. Message thread only.
*/
namespace StandaloneStartup
{
/** Switches to the audio system and device the options ask for, keeping the
    remembered ones where they ask for none. Fails when the chosen system has no
    usable device (for JACK: no server is running).
*/
juce::Result chooseAudioDevice (juce::AudioDeviceManager& deviceManager, const StandaloneOptions& options);

/** Loads the state file or the factory preset the options name, if any. */
juce::Result applyStartingSound (juce::AudioProcessor& processor, const StandaloneOptions& options);

/** Writes the processor's state to a file, replacing it whole or not at all. */
juce::Result saveStateFile (juce::AudioProcessor& processor, const juce::File& file);
} // namespace StandaloneStartup
