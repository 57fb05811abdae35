// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <stdexcept>
#include <vector>

#include <juce_core/juce_core.h>

/** What one run of the program does. */
enum class RenderCommand
{
    render,
    help,
    version,
    listPresets,
    listParameters
};

/** Where the renderer's input comes from. */
enum class InputSource
{
    file,    // INPUT names an audio file
    impulse, // a stereo unit impulse at sample 0 (--impulse)
    demo     // a generated drum pattern (--demo)
};

/** One `--set ID=VALUE` request, checked against the parameters when applied. */
struct ParameterSetting
{
    juce::String id;
    juce::String valueText;
};

/** Everything one run of the renderer was asked to do. */
struct RenderOptions
{
    RenderCommand command = RenderCommand::render;
    InputSource source = InputSource::file;
    juce::File input;
    juce::File output;
    double generatedSeconds = 0.0; // length of the impulse or demo input
    double generatedRate = 48000.0;

    juce::String preset; // "" (none), "1" to "8", or a preset name
    juce::File stateFile;
    std::vector<ParameterSetting> settings; // applied last, in order
    juce::File saveStateFile;

    std::optional<double> tailSeconds; // empty: --tail auto, until the sound has died away
    bool fadeEnd = true;               // fade out a render that ends while still sounding
    int blockSize = 512;
    int bitsPerSample = 0; // 0: the output format's default (32-bit float where it holds floats)
    bool quiet = false;    // no list of written files on success
};

/** A refusal or failure of the renderer, with the message for the user. The
    program prints it on stderr and exits with code 1.
*/
struct RenderError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** Stops the render with a message for the user, by throwing a RenderError. */
[[noreturn]] void failWith (const juce::String& message);

/** The number a whole text spells, if it is one and finite ("0.5", "-12", "1e3"). */
std::optional<double> parseFiniteNumber (const juce::String& text);

/** A number as short text: "30", "0.25", "-12". */
juce::String formatNumber (double value);

/** The usage text printed by --help. */
juce::String renderUsage();

/** The line printed by --version. */
juce::String renderVersion();

/** Reads the command line (the arguments after the program's name). Every
    option's value is the argument after it, or the text after its '=', even
    when it begins with '-'. A bad or missing argument stops the render through
    failWith with a message naming the problem.
*/
RenderOptions parseRenderOptions (const juce::StringArray& arguments);
