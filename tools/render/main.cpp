// SPDX-License-Identifier: GPL-3.0-or-later
// talvenorisco-render: runs the plugin's processor offline on a file, an
// impulse or a generated drum pattern, and writes the result as an audio file.

#include <csignal>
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

void render (const RenderOptions& options)
{
    // The bar only where someone watches: scripts and pipes get a quiet stderr.
    const auto report = runRender (
        options, isatty (STDERR_FILENO) && !options.quiet ? makeTerminalProgressBar() : ProgressCallback{});

    for (const auto& notice : report.notices)
        std::cerr << notice << std::endl;

    if (!options.quiet)
        for (const auto& file : report.written)
            std::cerr << "Wrote " << file.getFullPathName() << std::endl;
}

void runCommand (const RenderOptions& options)
{
    switch (options.command)
    {
        case RenderCommand::help:
            std::cout << renderUsage();
            return;
        case RenderCommand::version:
            std::cout << renderVersion();
            return;
        case RenderCommand::render:
            render (options);
            return;
        case RenderCommand::listPresets:
        case RenderCommand::listParameters:
            break;
    }

    TalvenoriscoAudioProcessor processor;
    std::cout << (options.command == RenderCommand::listPresets ? listPresets (processor)
                                                                : listParameters (processor));
}

/** Runs the command line; whatever stops it ends in a message on stderr and
    exit code 1. Catching here unwinds the render, which removes its temporary
    files.
*/
int runReportingFailures (const juce::StringArray& arguments)
{
    try
    {
        runCommand (parseRenderOptions (arguments));
        return 0;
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
} // namespace

int main (int argc, char* argv[])
{
    // Writing beyond the file-size limit or into a closed pipe then fails with
    // an error the render reports, instead of ending the program with a signal.
    std::signal (SIGXFSZ, SIG_IGN);
    std::signal (SIGPIPE, SIG_IGN);

    // The parameter tree starts a timer, which needs the message manager.
    juce::ScopedJuceInitialiser_GUI juceSystems;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    return runReportingFailures (arguments);
}
