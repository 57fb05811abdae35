#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "processor/SupportedSampleRates.h"

namespace
{
/** Removes an option and its value ("--name VALUE" or "--name=VALUE") from the
    list. Returns false when the option is absent.
*/
bool takeOption (juce::ArgumentList& args, const juce::String& name, juce::String& value)
{
    const int index = args.indexOfOption (name);

    if (index < 0)
        return false;

    const auto argument = args[index];

    if (argument.text.containsChar ('='))
    {
        value = argument.getLongOptionValue();
        args.arguments.remove (index);
        return true;
    }

    if (index + 1 >= args.size())
        failWith (name + " needs a value");

    value = args[index + 1].text;
    args.arguments.removeRange (index, 2);
    return true;
}

/** Like takeOption, for options that may be given once only. */
bool takeSingleOption (juce::ArgumentList& args, const juce::String& name, juce::String& value)
{
    const bool found = takeOption (args, name, value);

    if (args.containsOption (name))
        failWith (name + " is given more than once");

    return found;
}

double parseNumber (const juce::String& text, const juce::String& option, double minimum, double maximum)
{
    const auto value = parseFiniteNumber (text);

    if (!value.has_value() || *value < minimum || *value > maximum)
        failWith (option + " expects a number from " + formatNumber (minimum) + " to " +
                  formatNumber (maximum) + ", got '" + text + "'");

    return *value;
}

int parseWholeNumber (const juce::String& text, const juce::String& option, int minimum, int maximum)
{
    const double value = parseNumber (text, option, minimum, maximum);

    if (value != std::floor (value))
        failWith (option + " expects a whole number, got '" + text + "'");

    return (int)value;
}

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
    const auto bits = parseFiniteNumber (text).value_or (0.0);

    if (bits != 16.0 && bits != 24.0 && bits != 32.0)
        failWith ("--bits expects 16, 24 or 32 (32 is float), got '" + text + "'");

    return (int)bits;
}

void takeGeneratedSource (juce::ArgumentList& args, RenderOptions& options)
{
    juce::String value;
    const bool impulse = takeSingleOption (args, "--impulse", value);

    if (impulse)
    {
        options.source = InputSource::impulse;
        options.generatedSeconds = parseNumber (value, "--impulse", 0.001, 60.0);
    }

    if (takeSingleOption (args, "--demo", value))
    {
        if (impulse)
            failWith ("--impulse and --demo cannot be combined");

        options.source = InputSource::demo;
        options.generatedSeconds = parseNumber (value, "--demo", 0.5, 60.0);
    }

    if (takeSingleOption (args, "--rate", value))
    {
        if (options.source == InputSource::file)
            failWith ("--rate applies only with --impulse or --demo: an input file keeps its own rate");

        options.generatedRate =
            parseNumber (value, "--rate", SupportedSampleRates::minimumHz, SupportedSampleRates::maximumHz);
    }
}

void takeFiles (const juce::ArgumentList& args, RenderOptions& options)
{
    for (const auto& argument : args.arguments)
        if (argument.isOption() && argument.text.length() > 1)
            failWith ("Unknown option " + argument.text + " (run with --help for the list)");

    const bool needsInput = options.source == InputSource::file;

    if (args.size() != (needsInput ? 2 : 1))
        failWith (needsInput ? "Expected INPUT and OUTPUT files (run with --help for the usage)"
                             : "Expected only an OUTPUT file with --impulse or --demo");

    if (needsInput)
    {
        options.input = args[0].resolveAsFile();

        if (!options.input.existsAsFile())
            failWith ("Input file not found: " + options.input.getFullPathName());
    }

    options.output = args[args.size() - 1].resolveAsFile();

    if (!options.output.hasFileExtension ("wav;aif;aiff"))
        failWith ("OUTPUT must end in .wav, .aif or .aiff: " + options.output.getFullPathName());

    if (!options.output.getParentDirectory().isDirectory())
        failWith ("Output folder does not exist: " + options.output.getParentDirectory().getFullPathName());
}

void chooseBitDepth (RenderOptions& options)
{
    const bool aiff = options.output.hasFileExtension ("aif;aiff");

    if (aiff && options.bitsPerSample == 32)
        failWith ("AIFF files hold 16 or 24-bit samples: use --bits 16 or 24, or a .wav OUTPUT for float");

    if (options.bitsPerSample == 0)
        options.bitsPerSample = aiff ? 24 : 32;
}
} // namespace

void failWith (const juce::String& message)
{
    throw RenderError (message.toStdString());
}

std::optional<double> parseFiniteNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);

    if (utf8.empty() || *end != '\0' || !std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::String formatNumber (double value)
{
    return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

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
           "  talvenorisco-render --list-presets | --list-params | --help\n"
           "\n"
           "INPUT is a mono or stereo WAV or AIFF file of 8, 16, 24 or 32-bit integer or\n"
           "32-bit float samples at " +
           rates +
           " Hz, the rates Talvenorisco supports; OUTPUT a .wav,\n"
           ".aif or .aiff file at the same rate.\n"
           "\n"
           "Options:\n"
           "  --preset N|NAME     factory preset 1 to 8, or its name\n"
           "  --state FILE        restore a saved state file (as the app's \"Save current state\")\n"
           "  --set ID=VALUE      set a parameter in its own units, switches 0 or 1; repeatable,\n"
           "                      applied after --preset and --state\n"
           "  --tail SECONDS      time rendered after the input ends (default 5, at most 30)\n"
           "  --block N           block size in samples (default 512)\n"
           "  --impulse SECONDS   input: a stereo unit impulse at the first sample, this long\n"
           "  --demo SECONDS      input: a generated drum pattern, this long\n"
           "  --rate HZ           sample rate of --impulse or --demo, " +
           rates +
           " (default 48000)\n"
           "  --bits 16|24|32     output sample format; 32 is float (default; AIFF: 24)\n"
           "  --save-state FILE   write the final settings as a state file\n"
           "  --list-presets      print the factory presets\n"
           "  --list-params       print the parameter IDs, ranges and defaults\n";
}

RenderOptions parseRenderOptions (juce::ArgumentList args)
{
    RenderOptions options;
    juce::String value;

    if (takeSingleOption (args, "--preset", value))
    {
        options.preset = value.trim();

        if (options.preset.isEmpty())
            failWith ("--preset needs a number from 1 to 8 or a preset name");
    }

    if (takeSingleOption (args, "--state", value))
        options.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);

    while (takeOption (args, "--set", value))
        options.settings.push_back (parseSetting (value));

    if (takeSingleOption (args, "--save-state", value))
    {
        options.saveStateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);

        if (!options.saveStateFile.getParentDirectory().isDirectory())
            failWith ("Folder for --save-state does not exist: " +
                      options.saveStateFile.getParentDirectory().getFullPathName());
    }

    if (takeSingleOption (args, "--tail", value))
        options.tailSeconds = parseNumber (value, "--tail", 0.0, 30.0);

    if (takeSingleOption (args, "--block", value))
        options.blockSize = parseWholeNumber (value, "--block", 1, 65536);

    if (takeSingleOption (args, "--bits", value))
        options.bitsPerSample = parseBits (value);

    takeGeneratedSource (args, options);
    takeFiles (args, options);
    chooseBitDepth (options);
    return options;
}
