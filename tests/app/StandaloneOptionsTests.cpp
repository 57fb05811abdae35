// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/StandaloneOptions.h"

namespace
{
// Resolves a name against the working directory, so an expected file equals the parsed one only if
// the parser resolves relative paths from the same place.
juce::File here (const char* name)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (name);
}

// Leaves every field but the action at its default. The tests compare whole structs, so an action
// option that also changed another field would fail.
StandaloneOptions withAction (StandaloneOptions::Action action)
{
    StandaloneOptions options;
    options.action = action;
    return options;
}

// Expects JACK as the audio type even for argument lists that don't name one: "--headless
// --connect" must give the same options as a list that spells out --audio-type.
StandaloneOptions headlessJack (const char* device, bool connect)
{
    StandaloneOptions options;
    options.headless = true;
    options.audioType = "JACK";
    options.deviceName = device;
    options.connect = connect;
    return options;
}

// A null name stands for an option that was not given and becomes an empty File. Headless follows
// from the save file, because --save-state is accepted only together with --headless.
StandaloneOptions withSound (const char* stateFile, std::optional<int> presetIndex, const char* saveStateFile)
{
    StandaloneOptions options;
    options.headless = saveStateFile != nullptr;
    options.stateFile = stateFile != nullptr ? here (stateFile) : juce::File();
    // Counted from zero, while the command line counts from one: "--preset 3" is expected as 2.
    options.presetIndex = presetIndex;
    options.saveStateFile = saveStateFile != nullptr ? here (saveStateFile) : juce::File();
    return options;
}

// A command line and the complete options it must parse to, defaults included.
struct AcceptedCase
{
    std::vector<const char*> args;
    StandaloneOptions expected;
};

// A command line that must be refused, with a fragment the error text has to contain. A fragment
// leaves the rest of the wording free to change.
struct RefusedCase
{
    std::vector<const char*> args;
    const char* messagePart;
};

juce::StringArray toArgs (const std::vector<const char*>& args)
{
    juce::StringArray result;

    for (const auto* arg : args)
        result.add (arg);

    return result;
}

// Joins the arguments with spaces so that a failed case shows its command line.
std::string describe (const std::vector<const char*>& args)
{
    return toArgs (args).joinIntoString (" ").toStdString();
}
} // namespace

class StandaloneOptionsAccepted : public ::testing::TestWithParam<AcceptedCase>
{
};

TEST_P (StandaloneOptionsAccepted, GiveTheExpectedOptions)
{
    const auto& [args, expected] = GetParam();
    EXPECT_EQ (parseStandaloneOptions (toArgs (args)), expected) << describe (args);
}

// The pairs show which spellings are equal: "--device probe" and "--device=probe", any letter case
// for the audio type, options in any order. A preset may be a number, with or without a leading
// zero ("08" gives index 7), or a name in any case, with or without its "05. " prefix.
INSTANTIATE_TEST_SUITE_P (
    Table, StandaloneOptionsAccepted,
    ::testing::Values (
        AcceptedCase{{}, {}}, AcceptedCase{{"--help"}, withAction (StandaloneOptions::Action::showHelp)},
        AcceptedCase{{"--version"}, withAction (StandaloneOptions::Action::showVersion)},
        AcceptedCase{{"--headless", "--audio-type", "JACK", "--device", "probe"},
                     headlessJack ("probe", false)},
        AcceptedCase{{"--headless", "--audio-type=jack", "--device=probe"}, headlessJack ("probe", false)},
        AcceptedCase{{"--headless", "--connect"}, headlessJack ("", true)},
        AcceptedCase{{"--connect", "--audio-type", "Jack", "--headless"}, headlessJack ("", true)},
        AcceptedCase{{"--state", "a.state"}, withSound ("a.state", std::nullopt, nullptr)},
        AcceptedCase{{"--preset", "3"}, withSound (nullptr, 2, nullptr)},
        AcceptedCase{{"--preset", "08"}, withSound (nullptr, 7, nullptr)},
        AcceptedCase{{"--preset", "angelic cathedral"}, withSound (nullptr, 2, nullptr)},
        AcceptedCase{{"--preset", "05. Scorched Tape Meltdown"}, withSound (nullptr, 4, nullptr)},
        AcceptedCase{{"--headless", "--preset", "1", "--save-state", "out.state"},
                     withSound (nullptr, 0, "out.state")},
        AcceptedCase{{"--save-state", "out.state", "--state", "in.state", "--headless"},
                     withSound ("in.state", std::nullopt, "out.state")}));

class StandaloneOptionsRefused : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P (StandaloneOptionsRefused, NameTheProblem)
{
    const auto& [args, messagePart] = GetParam();

    // Only StandaloneOptionsError counts as a refusal; any other exception leaves the test body
    // and is reported by GoogleTest as a failure.
    try
    {
        parseStandaloneOptions (toArgs (args));
        // Reached only when parsing returned normally, that is, when a bad command line was
        // accepted.
        FAIL() << "accepted: " << describe (args);
    }
    catch (const StandaloneOptionsError& error)
    {
        EXPECT_NE (std::string (error.what()).find (messagePart), std::string::npos)
            << describe (args) << " gave: " << error.what();
    }
}

// Preset numbers run from 1 to 8, so 0 and 9 mark both edges. "Cathedral" is refused although
// "angelic cathedral" is accepted: a name must match in full, not in part. The last rows cover
// options that are valid alone but conflict with, or depend on, another one.
INSTANTIATE_TEST_SUITE_P (
    Table, StandaloneOptionsRefused,
    ::testing::Values (RefusedCase{{"--fullscreen"}, "unknown option '--fullscreen'"},
                       RefusedCase{{"-h"}, "unexpected argument '-h'"},
                       RefusedCase{{"song.wav"}, "unexpected argument 'song.wav'"},
                       RefusedCase{{"--audio-type"}, "--audio-type needs a value"},
                       RefusedCase{{"--audio-type", "OSS"}, "JACK or ALSA, not 'OSS'"},
                       RefusedCase{{"--device="}, "--device needs a value"},
                       RefusedCase{{"--headless=yes"}, "--headless takes no value"},
                       RefusedCase{{"--preset", "0"}, "unknown preset '0'"},
                       RefusedCase{{"--preset", "9"}, "unknown preset '9'"},
                       RefusedCase{{"--preset", "Cathedral"}, "unknown preset 'Cathedral'"},
                       RefusedCase{{"--preset", "1", "--preset", "2"}, "--preset is given twice"},
                       RefusedCase{{"--state", "a.state", "--preset", "2"}, "give one of them"},
                       RefusedCase{{"--connect", "--device", "system"}, "give one of them"},
                       RefusedCase{{"--connect", "--audio-type", "ALSA"}, "needs --audio-type JACK"},
                       RefusedCase{{"--save-state", "out.state"}, "works with --headless"}));

// The options are listed with their value placeholders, so a changed placeholder in the usage text
// fails here as well as a missing option.
TEST (StandaloneUsage, NamesEveryOption)
{
    for (const auto* option : {"--help", "--version", "--audio-type JACK|ALSA", "--device NAME", "--connect",
                               "--state FILE", "--preset N|NAME", "--headless", "--save-state FILE"})
        EXPECT_TRUE (standaloneUsage().contains (option)) << option;

    EXPECT_TRUE (standaloneUsage().contains ("the input is live")) << "--headless leaves the input unmuted";
}
