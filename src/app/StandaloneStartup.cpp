// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandaloneStartup.h"

#include "processor/StatePersistence.h"
#include "processor/TalvenoriscoAudioProcessor.h"

namespace
{
// Reading and restoring share one result, so whichever step fails first supplies the reason, and
// the message gains the file's path.
juce::Result loadStateFile (TalvenoriscoAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    auto result = StatePersistence::readFile (file, data);

    if (result.wasOk())
        result = StatePersistence::restore (processor.apvts, data.getData(), (int)data.getSize());

    if (result.failed())
        return juce::Result::fail (file.getFullPathName() +
                                   " is not a Talvenorisco state file: " + result.getErrorMessage());

    return juce::Result::ok();
}

juce::String openedDeviceText (juce::AudioDeviceManager& deviceManager)
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return device->getTypeName() + " device '" + device->getName() + "'";

    return "no device";
}
} // namespace

namespace StandaloneStartup
{
// The order matters: the audio system is switched first, because the device name is then looked up
// among that system's devices.
juce::Result chooseAudioDevice (juce::AudioDeviceManager& deviceManager, const StandaloneOptions& options)
{
    if (options.audioType.isNotEmpty() && deviceManager.getCurrentAudioDeviceType() != options.audioType)
        deviceManager.setCurrentAudioDeviceType (options.audioType, true);

    const auto deviceName = options.connect ? juce::String (jackSystemClient) : options.deviceName;

    if (deviceName.isNotEmpty())
    {
        // Starts from the current setup, so settings not changed below, such as the sample rate
        // and buffer size, are carried over.
        auto setup = deviceManager.getAudioDeviceSetup();
        setup.inputDeviceName = deviceName;
        setup.outputDeviceName = deviceName;
        // Asks for the device's default channels instead of a channel selection remembered from
        // another device.
        setup.useDefaultInputChannels = true;
        setup.useDefaultOutputChannels = true;

        const auto error = deviceManager.setAudioDeviceSetup (setup, true);

        if (error.isNotEmpty())
            return juce::Result::fail ("cannot open the device '" + deviceName + "': " + error);
    }

    auto* device = deviceManager.getCurrentAudioDevice();

    // Switching the audio system returns no error, so without a device name a failure shows only
    // here, as a missing or closed device.
    if (device == nullptr || !device->isOpen())
        return juce::Result::fail (options.audioType == "JACK" ? juce::String ("no JACK server to connect to")
                                                               : "no audio device could be opened");

    // An open device is not proof that the switch worked: it may still belong to another audio
    // system than the one asked for.
    if (options.audioType.isNotEmpty() && device->getTypeName() != options.audioType)
        return juce::Result::fail ("asked for " + options.audioType + " but opened " +
                                   openedDeviceText (deviceManager));

    return juce::Result::ok();
}

// The state file is applied after the preset and would override it; the parser refuses a command
// line that names both.
juce::Result applyStartingSound (juce::AudioProcessor& processor, const StandaloneOptions& options)
{
    if (options.presetIndex.has_value())
        processor.setCurrentProgram (*options.presetIndex);

    if (options.stateFile != juce::File())
    {
        // Restoring needs the plugin's own parameter tree, so the caller must pass a
        // TalvenoriscoAudioProcessor whenever a state file is set.
        auto* talvenorisco = dynamic_cast<TalvenoriscoAudioProcessor*> (&processor);
        jassert (talvenorisco != nullptr);
        return loadStateFile (*talvenorisco, options.stateFile);
    }

    return juce::Result::ok();
}

juce::Result saveStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    processor.getStateInformation (data);

    // The data goes to a temporary file first, which takes the target's place only after a
    // complete write, so a failed write leaves an earlier state file intact.
    juce::TemporaryFile temporary (file);

    if (!temporary.getFile().replaceWithData (data.getData(), data.getSize()) ||
        !temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write the state file " + file.getFullPathName());

    return juce::Result::ok();
}
} // namespace StandaloneStartup
