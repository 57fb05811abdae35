// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "AudioFiles.h"
#include "processor/SupportedSampleRates.h"

namespace
{
// Turns the command line into a RenderOptions, or stops with a RenderError that says what is
// wrong. The arguments are first sorted into option values, flags and file names without judging
// the values. The flags then choose the command, and for a render the take functions check the
// values and copy them into the options. Their order matters: the file step needs the input source
// and the bit depth already set. An option has to be in one of the two lists here to be accepted,
// and has no effect until chooseCommand or a take function reads it. formatNumber and failWith
// also serve the renderer.
const juce::StringArray valueOptions{"--preset", "--state", "--set",     "--save-state", "--tail",
                                     "--block",  "--bits",  "--impulse", "--demo",       "--rate"};
// Flags are compared with the whole argument, so a flag given a value, such as --quiet=1, is
// refused as unknown.
const juce::StringArray flagOptions{"--help",        "-h",      "--version", "--list-presets",
                                    "--list-params", "--quiet", "--no-fade"};

/** The command line sorted into option values, flags and the rest (files). */
struct SplitArguments
{
    // Values are kept per option in the order given, which a repeated --set relies on. A list in
    // this map has at least one entry, because a key is added just as its first value is stored.
    std::map<juce::String, juce::StringArray> values;
    juce::StringArray flags;
    // In command-line order, so INPUT, where one is needed, comes before OUTPUT.
    juce::StringArray files;

    /** The value of an option that may be given once, if given. */
    std::optional<juce::String> single (const juce::String& name) const
    {
        const auto found = values.find (name);

        if (found == values.end())
            return std::nullopt;

        // A repeated option is refused rather than letting one of its values win unnoticed. --set
        // may be repeated, so takeSettings reads it from the map instead.
        if (found->second.size() > 1)
            failWith (name + " is given more than once");

        return found->second[0];
    }
};

/** Takes the argument after an option as its value whatever it looks like
    ("--tail -1" is a tail of -1, refused as such); "--" ends the options, so
    files whose names begin with '-' can follow it.
*/
SplitArguments splitArguments (const juce::StringArray& arguments)
{
    SplitArguments split;
    // Once set it stays set, so a second -- is taken as a file name.
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone - counts as a file name, not as an option.
        if (optionsEnded || !argument.startsWith ("-") || argument == "-")
        {
            split.files.add (argument);
            continue;
        }

        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // Just the long form can carry its value inline: --tail=2 gives the name --tail and the
        // value 2. The split is at the first =, so --set=MIX=0.55 keeps MIX=0.55 whole as the
        // value.
        const bool hasInlineValue = argument.startsWith ("--") && argument.containsChar ('=');
        const auto name = hasInlineValue ? argument.upToFirstOccurrenceOf ("=", false, false) : argument;

        if (valueOptions.contains (name))
        {
            // The read of the next argument below depends on this check. An inline value may be
            // empty, as in --tail=, and is passed on as it is.
            if (!hasInlineValue && i + 1 >= arguments.size())
                failWith (name + " needs a value");

            // The increment steps over the argument used as the value, so the loop does not also
            // sort it as an option or a file.
            split.values[name].add (hasInlineValue ? argument.fromFirstOccurrenceOf ("=", false, false)
                                                   : arguments[++i]);
        }
        else if (flagOptions.contains (argument))
            split.flags.add (argument);
        else
            failWith ("Unknown option " + argument +
                      " (run with --help for the list; a file whose name begins with '-' can be "
                      "written as ./" +
                      argument + " or after --)");
    }

    return split;
}

// Both limits are themselves allowed. The option's name is needed just for the message.
double parseNumber (const juce::String& text, const juce::String& option, double minimum, double maximum)
{
    const auto value = parseFiniteNumber (text);

    if (!value.has_value() || *value < minimum || *value > maximum)
        failWith (option + " expects a number from " + formatNumber (minimum) + " to " +
                  formatNumber (maximum) + ", got '" + text + "'");

    return *value;
}

// Goes through parseNumber, so 1e3 is accepted as 1000, while 512.5 passes the range check and is
// refused for its fraction.
int parseWholeNumber (const juce::String& text, const juce::String& option, int minimum, int maximum)
{
    const double value = parseNumber (text, option, minimum, maximum);

    if (value != std::floor (value))
        failWith (option + " expects a whole number, got '" + text + "'");

    // The value already lies between two int limits and has no fraction, so the cast changes
    // nothing.
    return (int)value;
}

// Splits at the first =, so A=B=C gives the ID A and the value B=C. Just the shape is checked
// here; whether the ID exists and can take the value is decided in applyParameterSetting, which
// has the processor.
ParameterSetting parseSetting (const juce::String& text)
{
    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();

    if (!text.containsChar ('=') || id.isEmpty() || valueText.isEmpty())
        failWith ("--set expects ID=VALUE, got '" + text + "'");

    return {id, valueText};
}

int parseBits (const juce::String& text)
{
    // Text that is not a number becomes 0, which the check below refuses like any other wrong
    // depth.
    const auto bits = parseFiniteNumber (text).value_or (0.0);

    if (bits != 16.0 && bits != 24.0 && bits != 32.0)
        failWith ("--bits expects 16, 24 or 32 (32 is float), got '" + text + "'");

    return (int)bits;
}

// An empty result means auto. It is not the same as 0, which is a real value and asks for no tail.
std::optional<double> parseTail (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("auto"))
        return std::nullopt;

    const auto value = parseFiniteNumber (text);

    if (!value.has_value() || *value < 0.0 || *value > 30.0)
        failWith ("--tail expects auto or a number from 0 to 30, got '" + text + "'");

    return value;
}

// Relative names are resolved against the working directory; getChildFile takes an absolute name
// as it is.
juce::File fileNamed (const juce::String& name)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (name);
}

// The first match wins, so --help beats the other command flags and --version beats the two lists.
RenderCommand chooseCommand (const juce::StringArray& flags)
{
    if (flags.contains ("--help") || flags.contains ("-h"))
        return RenderCommand::help;

    if (flags.contains ("--version"))
        return RenderCommand::version;

    if (flags.contains ("--list-presets"))
        return RenderCommand::listPresets;

    if (flags.contains ("--list-params"))
        return RenderCommand::listParameters;

    return RenderCommand::render;
}

void takeSettings (const SplitArguments& split, RenderOptions& options)
{
    if (const auto preset = split.single ("--preset"))
    {
        options.preset = preset->trim();

        // Reached by a blank value, as in --preset=. It must not pass, because an empty preset in
        // the options means that none was asked for.
        if (options.preset.isEmpty())
            failWith ("--preset needs a number from 1 to 8 or a preset name");
    }

    if (const auto state = split.single ("--state"))
        options.stateFile = fileNamed (*state);

    if (const auto found = split.values.find ("--set"); found != split.values.end())
        for (const auto& setting : found->second)
            options.settings.push_back (parseSetting (setting));

    if (const auto saveState = split.single ("--save-state"))
    {
        options.saveStateFile = fileNamed (*saveState);

        // Checked while parsing, so a wrong folder is reported before time is spent on a render.
        if (!options.saveStateFile.getParentDirectory().isDirectory())
            failWith ("Folder for --save-state does not exist: " +
                      options.saveStateFile.getParentDirectory().getFullPathName());
    }
}

// An option that is not given leaves the default from RenderOptions in place; for --tail that is
// the same as auto.
void takeRenderShape (const SplitArguments& split, RenderOptions& options)
{
    if (const auto tail = split.single ("--tail"))
        options.tailSeconds = parseTail (*tail);

    if (const auto block = split.single ("--block"))
        options.blockSize = parseWholeNumber (*block, "--block", 1, 65536);

    if (const auto bits = split.single ("--bits"))
        options.bitsPerSample = parseBits (*bits);

    options.fadeEnd = !split.flags.contains ("--no-fade");
    options.quiet = split.flags.contains ("--quiet");
}

void takeGeneratedSource (const SplitArguments& split, RenderOptions& options)
{
    const auto impulse = split.single ("--impulse");
    const auto demo = split.single ("--demo");

    if (impulse && demo)
        failWith ("--impulse and --demo cannot be combined");

    if (impulse)
    {
        options.source = InputSource::impulse;
        options.generatedSeconds = parseNumber (*impulse, "--impulse", 0.001, 60.0);
    }

    if (demo)
    {
        options.source = InputSource::demo;
        options.generatedSeconds = parseNumber (*demo, "--demo", 0.5, 60.0);
    }

    // Has to follow the two blocks above, which set the source this check depends on.
    if (const auto rate = split.single ("--rate"))
    {
        if (options.source == InputSource::file)
            failWith ("--rate applies only with --impulse or --demo: an input file keeps its own rate");

        options.generatedRate =
            parseNumber (*rate, "--rate", SupportedSampleRates::minimumHz, SupportedSampleRates::maximumHz);
    }
}

// The number of names must match exactly, so a surplus name is refused instead of being ignored.
void takeFiles (const juce::StringArray& files, RenderOptions& options)
{
    const bool needsInput = options.source == InputSource::file;

    if (files.size() != (needsInput ? 2 : 1))
        failWith (needsInput ? "Expected INPUT and OUTPUT files (run with --help for the usage)"
                             : "Expected only an OUTPUT file with --impulse or --demo");

    if (needsInput)
        options.input = fileNamed (files[0]);

    // The count is now known to be 2 or 1, so the last name is OUTPUT in both cases.
    options.output = fileNamed (files[files.size() - 1]);
    checkOutputFormat (options.output, options.bitsPerSample);

    if (!options.output.getParentDirectory().isDirectory())
        failWith ("Output folder does not exist: " + options.output.getParentDirectory().getFullPathName());
}
} // namespace

// Code after a call does not run, so a caller must first release what it holds, as
// openRegularFileForReading closes its descriptor, or leave that to a destructor, as
// PendingOutputs does.
void failWith (const juce::String& message)
{
    throw RenderError (message.toStdString());
}

// strtod stops at the first character it cannot use, and the number counts just when that is the
// end of the text: "12 kHz" stops at the space and gives no value.
std::optional<double> parseFiniteNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);

    // Empty text needs its own test, because strtod then also stops at the end and returns 0. The
    // finite test refuses inf, nan and numbers too large for a double, such as 1e999.
    if (utf8.empty() || *end != '\0' || !std::isfinite (value))
        return std::nullopt;

    return value;
}

// Writes six decimals, then drops the trailing zeros and a bare point: 48000.000000 becomes
// "48000." and then "48000". The point stops the first trim, so the zeros of the whole part
// survive.
juce::String formatNumber (double value)
{
    return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

// The rate limits come from SupportedSampleRates, but the other ranges and defaults are typed into
// the text and have to be changed together with the parser and RenderOptions.
juce::String renderUsage()
{
    const auto rates = formatNumber (SupportedSampleRates::minimumHz) + " to " +
                       formatNumber (SupportedSampleRates::maximumHz);

    return "Renders audio through Talvenorisco.\n"
           "\n"
           "Usage:\n"
           "  talvenorisco-render INPUT OUTPUT [options]\n"
           "  talvenorisco-render --impulse SECONDS [--rate HZ] OUTPUT [options]\n"
           "  talvenorisco-render --demo SECONDS [--rate HZ] OUTPUT [options]\n"
           "  talvenorisco-render --list-presets | --list-params | --help | --version\n"
           "\n"
           "INPUT is a mono or stereo audio file at " +
           rates +
           " Hz, the rates\n"
           "Talvenorisco supports: WAV, RF64, W64, AIFF/AIFC, FLAC, Ogg Vorbis, CAF and\n"
           "libsndfile's other formats, in any encoding it decodes. OUTPUT is written at\n"
           "the same rate in the format its extension names: .wav, .aif/.aiff, .flac,\n"
           ".ogg, .w64, .caf.\n"
           "Options take the next argument as their value, even one beginning with '-';\n"
           "a file whose name begins with '-' goes after --.\n"
           "\n"
           "Options:\n"
           "  --preset N|NAME     factory preset 1 to 8 or its name, or a user preset's name\n"
           "  --state FILE        restore a saved state file (as the app's \"Save current state\")\n"
           "  --set ID=VALUE      set a parameter: ID in any case, VALUE as the editor shows it\n"
           "                      (\"55 %\", \"250ms\", \"12 kHz\") or a plain number in its own units\n"
           "                      (MIX=0.55); switches on/off or 1/0; repeatable, applied after\n"
           "                      --preset and --state\n"
           "  --tail auto|SECONDS time rendered after the input ends: auto (default) until\n"
           "                      the sound stays below -90 dBFS for 250 ms, at most 30 s;\n"
           "                      or 0 to 30 seconds\n"
           "  --no-fade           keep a hard end where the render stops while sounding\n"
           "                      (otherwise its last 20 ms fade out)\n"
           "  --block N           block size in samples (default 512)\n"
           "  --impulse SECONDS   input: a stereo unit impulse at the first sample, this long\n"
           "  --demo SECONDS      input: a generated drum pattern, this long\n"
           "  --rate HZ           sample rate of --impulse or --demo, " +
           rates +
           " (default 48000)\n"
           "  --bits 16|24|32     output sample format; 32 is float (default for .wav, .w64,\n"
           "                      .caf); .aif/.aiff and .flac take 16 or 24 (default 24);\n"
           "                      .ogg has none\n"
           "  --save-state FILE   write the final settings as a state file\n"
           "  --quiet             do not list the written files on stderr\n"
           "  --list-presets      print the factory and user presets\n"
           "  --list-params       print the parameters with their units, ranges and defaults\n"
           "  --version           print the version\n";
}

juce::String renderVersion()
{
    return juce::String ("talvenorisco-render ") + JucePlugin_VersionString + "\n";
}

RenderOptions parseRenderOptions (const juce::StringArray& arguments)
{
    const auto split = splitArguments (arguments);
    RenderOptions options;
    options.command = chooseCommand (split.flags);

    // The other commands return before values and files are checked, so --help --bits 99 still
    // chooses help. An unknown option has already been refused by splitArguments.
    if (options.command != RenderCommand::render)
        return options;

    takeSettings (split, options);
    takeRenderShape (split, options);
    takeGeneratedSource (split, options);
    takeFiles (split.files, options);
    return options;
}
