// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandaloneOptions.h"

#include "processor/FactoryPresets.h"

namespace
{
// Never returns, which lets normalisedAudioType end without a return value and lets the code after
// each check rely on the condition having passed.
[[noreturn]] void refuse (const juce::String& message)
{
    throw StandaloneOptionsError (message.toStdString());
}

/** Splits "--name=value" into its two halves; a plain argument has no value. */
std::pair<juce::String, std::optional<juce::String>> splitArgument (const juce::String& arg)
{
    // Only the first "=" splits, so "--device=a=b" gives "--device" and "a=b". "--state=" gives an
    // empty value, which is not the same as no value: the parser then refuses it instead of taking
    // the next argument.
    if (arg.startsWith ("--") && arg.containsChar ('='))
        return {arg.upToFirstOccurrenceOf ("=", false, false), arg.fromFirstOccurrenceOf ("=", false, false)};

    return {arg, std::nullopt};
}

// Returns the upper-case spelling whatever the user typed ("jack" becomes "JACK"), because later
// comparisons of the audio type are case-sensitive.
juce::String normalisedAudioType (const juce::String& text)
{
    for (const auto* type : {"JACK", "ALSA"})
        if (text.equalsIgnoreCase (type))
            return type;

    refuse ("--audio-type takes JACK or ALSA, not '" + text + "'");
}

// Runs once the whole command line has been read, so the order in which the options were given
// makes no difference.
void checkCombinations (const StandaloneOptions& options)
{
    if (options.stateFile != juce::File() && options.presetIndex.has_value())
        refuse ("--state and --preset both set the whole sound: give one of them");

    if (options.connect && options.deviceName.isNotEmpty())
        refuse ("--connect and --device both choose where the ports connect: give one of them");

    // An empty type has already become JACK by this point, so only an explicit ALSA can conflict.
    if (options.connect && options.audioType == "ALSA")
        refuse ("--connect connects JACK ports and needs --audio-type JACK");

    if (options.saveStateFile != juce::File() && !options.headless)
        refuse ("--save-state works with --headless (the window saves its state itself)");
}
} // namespace

bool StandaloneOptions::operator== (const StandaloneOptions& other) const
{
    return action == other.action && audioType == other.audioType && deviceName == other.deviceName &&
           connect == other.connect && stateFile == other.stateFile && presetIndex == other.presetIndex &&
           headless == other.headless && saveStateFile == other.saveStateFile;
}

juce::String standaloneUsage()
{
    return "Usage: talvenorisco [OPTION]...\n"
           "Runs the Talvenorisco reverb as a standalone app. Without options it starts\n"
           "its window with the remembered audio settings and sound.\n"
           "\n"
           "  --audio-type JACK|ALSA  use this audio system\n"
           "  --device NAME           use this device (for JACK: the client whose ports\n"
           "                          the app's ports connect to)\n"
           "  --connect               JACK: connect the ports to the system's capture and\n"
           "                          playback ports (implies --audio-type JACK)\n"
           "  --state FILE            start with the sound saved in FILE\n"
           "  --preset N|NAME         start with factory preset N (1 to 8) or NAME\n"
           "  --headless              run without a window, no display needed, until\n"
           "                          SIGINT or SIGTERM; the input is live (not muted)\n"
           "  --save-state FILE       with --headless: save the sound to FILE on exit\n"
           "  --version               print the version and exit\n"
           "  --help                  print this help and exit\n";
}

// Reads the arguments from left to right in one pass, then fills in what --connect implies and
// checks the combinations. The first problem throws, so a caller never receives half-filled
// options.
StandaloneOptions parseStandaloneOptions (const juce::StringArray& args)
{
    StandaloneOptions options;
    juce::StringArray seen;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto [name, attachedValue] = splitArgument (args[i]);

        // Values given as separate arguments have already been consumed with their option, so what
        // stops here is a stray word or a single-dash form such as "-h".
        if (!name.startsWith ("--"))
            refuse ("unexpected argument '" + args[i] + "'");

        // Names are compared without their values, so "--device=a --device b" counts as a repeat.
        if (seen.contains (name))
            refuse (name + " is given twice");

        seen.add (name);

        // An option missing from this list has an attached value refused, and a separate value is
        // then read as an argument of its own.
        const auto takesValue = name == "--audio-type" || name == "--device" || name == "--state" ||
                                name == "--preset" || name == "--save-state";

        if (!takesValue && attachedValue.has_value())
            refuse (name + " takes no value");

        juce::String value;

        if (takesValue)
        {
            // An attached value wins. Otherwise the next argument is taken whatever it looks like
            // and the index moves past it: in "--device --headless" the device is named
            // "--headless".
            if (attachedValue.has_value())
                value = *attachedValue;
            else if (i + 1 < args.size())
                value = args[++i];

            // Catches "--state=", an empty next argument, and an option that ends the line without
            // its value.
            if (value.isEmpty())
                refuse (name + " needs a value");
        }

        // Help and version do not end the loop: later arguments are still checked, and if both are
        // given the last one decides. File paths are resolved against the working directory here.
        if (name == "--help")
            options.action = StandaloneOptions::Action::showHelp;
        else if (name == "--version")
            options.action = StandaloneOptions::Action::showVersion;
        else if (name == "--audio-type")
            options.audioType = normalisedAudioType (value);
        else if (name == "--device")
            options.deviceName = value;
        else if (name == "--connect")
            options.connect = true;
        else if (name == "--state")
            options.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (name == "--preset")
        {
            // Looked up during parsing, so an unknown preset is refused before the app opens a
            // window or a device.
            options.presetIndex = findFactoryPreset (value);

            if (!options.presetIndex.has_value())
                refuse ("unknown preset '" + value + "': give a number from 1 to " +
                        juce::String (numFactoryPresets) + " or a factory preset's name");
        }
        else if (name == "--headless")
            options.headless = true;
        else if (name == "--save-state")
            options.saveStateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
            refuse ("unknown option '" + name + "'");
    }

    // Fills in only a missing type, leaving an explicit ALSA for checkCombinations to refuse, so
    // it has to come before that call.
    if (options.connect && options.audioType.isEmpty())
        options.audioType = "JACK";

    checkCombinations (options);
    return options;
}
