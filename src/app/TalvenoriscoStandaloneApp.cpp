// SPDX-License-Identifier: GPL-3.0-or-later
// The standalone app: the framework's standalone window with a command line in
// front of it, and a headless mode that runs the same plugin holder without any
// window until SIGINT or SIGTERM.

#include <atomic>
#include <csignal>
#include <iostream>

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "StandaloneOptions.h"
#include "StandaloneStartup.h"

namespace
{
std::atomic<bool> stopSignalled{false};

void onStopSignal (int)
{
    stopSignalled = true;
}

/** SIGINT and SIGTERM only raise a flag; the message thread polls it. */
void installStopSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

juce::String describeDevice (juce::AudioDeviceManager& deviceManager)
{
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
        return "no device";

    return device->getTypeName() + " device '" + device->getName() + "' at " +
           juce::String (device->getCurrentSampleRate()) + " Hz, " +
           juce::String (device->getCurrentBufferSizeSamples()) + " samples per block";
}
} // namespace

class TalvenoriscoStandaloneApp : public juce::JUCEApplication, private juce::Timer
{
public:
    TalvenoriscoStandaloneApp()
    {
        // Where the framework's own standalone app keeps its settings, so the
        // remembered device and sound carry over: ~/.config/Talvenorisco.settings
        juce::PropertiesFile::Options storage;
        storage.applicationName = getApplicationName();
        storage.filenameSuffix = ".settings";
        storage.osxLibrarySubFolder = "Application Support";
        storage.folderName = "~/.config";
        appProperties.setStorageParameters (storage);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        StandaloneOptions options;

        try
        {
            options = parseStandaloneOptions (getCommandLineParameterArray());
        }
        catch (const StandaloneOptionsError& error)
        {
            std::cerr << "talvenorisco: " << error.what() << "\n\n" << standaloneUsage();
            stopWithCode (1);
            return;
        }

        if (options.action == StandaloneOptions::Action::showHelp)
        {
            std::cout << standaloneUsage();
            stopWithCode (0);
        }
        else if (options.action == StandaloneOptions::Action::showVersion)
        {
            std::cout << getApplicationName() << " " << getApplicationVersion() << "\n";
            stopWithCode (0);
        }
        else if (options.headless)
            startHeadless (options);
        else
            startWindow (options);
    }

    void shutdown() override
    {
        if (headlessHolder != nullptr)
            stopHeadless();

        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        else
            quit();
    }

private:
    void stopWithCode (int code)
    {
        setApplicationReturnValue (code);
        quit();
    }

    void fail (const juce::String& message)
    {
        std::cerr << "talvenorisco: " << message << "\n";
        stopWithCode (1);
    }

    void startWindow (const StandaloneOptions& options)
    {
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false);

        // A device that cannot open leaves the window up: its settings can pick another.
        if (options.audioType.isNotEmpty() || options.deviceName.isNotEmpty())
            if (const auto result =
                    StandaloneStartup::chooseAudioDevice (mainWindow->getDeviceManager(), options);
                result.failed())
                std::cerr << "talvenorisco: " << result.getErrorMessage() << "\n";

        if (const auto result =
                StandaloneStartup::applyStartingSound (*mainWindow->getAudioProcessor(), options);
            result.failed())
        {
            fail (result.getErrorMessage());
            return;
        }

        mainWindow->setVisible (true);
    }

    void startHeadless (const StandaloneOptions& options)
    {
        // The session works on a copy of the remembered settings: it starts
        // from them, but of what it changes only the sound is written back, so
        // the window keeps its own device and input mute.
        headlessSettings.addAllPropertiesFrom (*appProperties.getUserSettings());
        headlessHolder = std::make_unique<juce::StandalonePluginHolder> (&headlessSettings, false);

        // No window means no banner to unmute from: the input is live.
        headlessHolder->getMuteInputValue() = false;

        // The sound first, so the ports carry the asked-for sound from their first connection.
        auto result = StandaloneStartup::applyStartingSound (*headlessHolder->processor, options);

        if (result.wasOk())
            result = StandaloneStartup::chooseAudioDevice (headlessHolder->deviceManager, options);

        if (result.failed())
        {
            fail (result.getErrorMessage());
            return;
        }

        saveStateFile = options.saveStateFile;
        headlessRunning = true;
        installStopSignalHandlers();
        startTimer (50);
        std::cout << "talvenorisco: running headless on " << describeDevice (headlessHolder->deviceManager)
                  << "; stop with Ctrl+C or SIGTERM" << std::endl;
    }

    void stopHeadless()
    {
        stopTimer();

        if (headlessRunning)
        {
            headlessHolder->stopPlaying();

            if (saveStateFile != juce::File())
                if (const auto result =
                        StandaloneStartup::saveStateFile (*headlessHolder->processor, saveStateFile);
                    result.failed())
                {
                    std::cerr << "talvenorisco: " << result.getErrorMessage() << "\n";
                    setApplicationReturnValue (1);
                }

            headlessHolder->savePluginState();
            appProperties.getUserSettings()->setValue (stateKey, headlessSettings.getValue (stateKey));
        }

        headlessHolder = nullptr;
    }

    void timerCallback() override
    {
        if (stopSignalled)
        {
            stopTimer();
            quit();
        }
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;

    // The key under which the framework's plugin holder keeps the sound.
    static constexpr const char* stateKey = "filterState";

    juce::PropertySet headlessSettings;
    std::unique_ptr<juce::StandalonePluginHolder> headlessHolder;
    juce::File saveStateFile;
    bool headlessRunning = false;
};

START_JUCE_APPLICATION (TalvenoriscoStandaloneApp)
