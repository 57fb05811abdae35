// talvenorisco-render: runs the plugin's processor offline on a file, an
// impulse or a generated drum pattern, and writes the result as WAV or AIFF.

#include <csignal>
#include <functional>
#include <iostream>
#include <new>
#include <string>

#include <unistd.h>

#include <juce_events/juce_events.h>

#include "RenderOptions.h"
#include "Renderer.h"

namespace
{
/** A one-line bar on stderr, redrawn whenever the whole percentage changes. */
ProgressCallback makeTerminalProgressBar()
{
    return [lastPercent = -1] (double fraction) mutable
    {
        constexpr int width = 40;
        const int percent = (int)(fraction * 100.0);

        if (percent == lastPercent)
            return;

        lastPercent = percent;
        const int filled = percent * width / 100;
        std::cerr << "\r[" << std::string ((size_t)filled, '#') << std::string ((size_t)(width - filled), ' ')
                  << "] " << percent << "%" << (percent == 100 ? "\n" : "") << std::flush;
    };
}

void listPresetsCommand (const juce::ArgumentList&)
{
    TalvenoriscoAudioProcessor processor;
    std::cout << listPresets (processor);
}

void listParametersCommand (const juce::ArgumentList&)
{
    TalvenoriscoAudioProcessor processor;
    std::cout << listParameters (processor);
}

/** Runs a command; whatever stops it ends in a message on stderr and exit code 1.
    Catching here unwinds the render, which removes its temporary output file.
*/
int runReportingFailures (const std::function<int()>& command)
{
    try
    {
        return command();
    }
    catch (const RenderError& error)
    {
        std::cerr << error.what() << std::endl;
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "Out of memory: the render needs more memory than it can get (a shorter input or "
                     "--tail, or a lower rate, needs less)"
                  << std::endl;
    }
    catch (const std::exception& error)
    {
        std::cerr << "The render failed: " << error.what() << std::endl;
    }

    return 1;
}

void renderCommand (const juce::ArgumentList& args)
{
    const auto options = parseRenderOptions (args);
    // The bar only where someone watches: scripts and pipes get a quiet stderr.
    runRender (options, isatty (STDERR_FILENO) ? makeTerminalProgressBar() : ProgressCallback{});
}
} // namespace

int main (int argc, char* argv[])
{
    // Writing beyond the file-size limit or into a closed pipe then fails with
    // an error the render reports, instead of ending the program with a signal.
    std::signal (SIGXFSZ, SIG_IGN);
    std::signal (SIGPIPE, SIG_IGN);

    // The parameter tree starts a timer, which needs the message manager.
    juce::ScopedJuceInitialiser_GUI juceSystems;

    juce::ConsoleApplication app;
    app.addCommand (
        {"--help|-h", "--help", "Prints the usage", {}, [] (const auto&) { std::cout << renderUsage(); }});
    app.addCommand (
        {"--list-presets", "--list-presets", "Prints the factory presets", {}, listPresetsCommand});
    app.addCommand ({"--list-params", "--list-params", "Prints the parameters", {}, listParametersCommand});
    app.addDefaultCommand ({"", "INPUT OUTPUT [options]", "Renders audio", {}, renderCommand});

    return runReportingFailures ([&] { return app.findAndRunCommand (argc, argv); });
}
