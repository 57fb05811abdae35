// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <stdexcept>

#include <juce_core/juce_core.h>

/** What the standalone app was asked to do by its command line. Empty fields
    leave the remembered settings as they are.
*/
struct StandaloneOptions
{
    enum class Action
    {
        run,
        showHelp,
        showVersion
    };

    Action action = Action::run;

    juce::String audioType;  // "", "JACK" or "ALSA"
    juce::String deviceName; // "" keeps the remembered device
    bool connect = false;    // JACK: connect to the system's capture and playback ports

    juce::File stateFile;           // a state saved by the app, the plugin or the renderer
    std::optional<int> presetIndex; // a factory preset, counted from 0
    bool headless = false;          // no window; the input is live
    juce::File saveStateFile;       // headless: where the state goes on exit

    bool operator== (const StandaloneOptions&) const;
};

/** A command line the app refuses, with the message for the user. */
struct StandaloneOptionsError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** The JACK client whose ports --connect connects to. */
inline constexpr const char* jackSystemClient = "system";

/** The usage text printed by --help and after a refused command line. */
juce::String standaloneUsage();

/** Reads the app's arguments (without the program's name). Throws a
    StandaloneOptionsError naming the problem when it refuses them.
*/
StandaloneOptions parseStandaloneOptions (const juce::StringArray& args);
