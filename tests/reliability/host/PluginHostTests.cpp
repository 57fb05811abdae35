// SPDX-License-Identifier: GPL-3.0-or-later
// The built VST3 and LV2 bundles seen from a host: loaded through the
// framework's own plugin hosting exactly as a DAW loads them, then asked for
// their name, parameters, programs, tail and layouts, run at several rates
// and block sizes, and moved from one instance to another through state.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct FormatCase
{
    const char* name;
    const char* fileOrIdentifier;
    const char* searchPath; // where the format looks for the bundle, empty when it takes the file
    bool acceptsMono;
    bool carriesTail;      // LV2 has no way to report a tail
    bool keepsOrder;       // the LV2 host lists parameters by symbol and presets as it finds them
    bool carriesValueText; // LV2 hands a host no text for a value
};

std::ostream& operator<< (std::ostream& out, const FormatCase& c)
{
    return out << c.name;
}

const std::vector<const char*> expectedParameterNames{
    "Size",          "Mix",         "Decay",           "Modulation",
    "Diffusion",     "Shimmer Mix", "Shimmer Shift",   "Shimmer Pitch Lock",
    "Pre-Delay",     "Feedback",    "Low Cut",         "High Cut",
    "Warp",          "Freeze",      "Output Gain",     "Reverse",
    "Pre-Delay Rnd", "Size Rnd",    "Decay Rnd",       "Feedback Rnd",
    "Diffusion Rnd", "Mix Rnd",     "Low Cut Rnd",     "High Cut Rnd",
    "Mod Rnd",       "Warp Rnd",    "Shimmer Mix Rnd", "Shimmer Pitch Rnd"};

const std::vector<const char*> expectedProgramNames{"01. Init Default",           "02. Lush Lexicon Hall",
                                                    "03. Angelic Cathedral",      "04. Sub-Abyss Drone",
                                                    "05. Scorched Tape Meltdown", "06. Korvel Bimodal Chaos",
                                                    "07. Ghost In The Void",      "08. Infinite Suspension"};

class HostedPlugin : public ::testing::TestWithParam<FormatCase>
{
protected:
    static void SetUpTestSuite()
    {
        formats = std::make_unique<juce::AudioPluginFormatManager>();
        formats->addFormat (new juce::VST3PluginFormat());
        formats->addFormat (new juce::LV2PluginFormat());
    }

    static void TearDownTestSuite() { formats.reset(); }

    /** Finds the plugin the way a host's scan does and creates one instance. */
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        const auto& formatCase = GetParam();
        juce::AudioPluginFormat* format = nullptr;

        for (int i = 0; i < formats->getNumFormats(); ++i)
            if (formats->getFormat (i)->getName() == formatCase.name)
                format = formats->getFormat (i);

        if (format == nullptr)
            return nullptr;

        if (*formatCase.searchPath != 0)
            format->searchPathsForPlugins (juce::FileSearchPath (formatCase.searchPath), false);

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, formatCase.fileOrIdentifier);

        if (found.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = formats->createPluginInstance (*found[0], sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    static std::unique_ptr<juce::AudioPluginFormatManager> formats;
};

std::unique_ptr<juce::AudioPluginFormatManager> HostedPlugin::formats;

/** Renders seeded noise through a prepared instance in blocks; the result. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize,
                                 int numSamples, int numNoiseSamples = -1)
{
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output (channels, numSamples);
    juce::Random random (42);

    // Noise, then silence after numNoiseSamples (if not -1).
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            output.setSample (channel, i,
                              numNoiseSamples < 0 || i < numNoiseSamples ? random.nextFloat() - 0.5f : 0.0f);

    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), channels, start,
                                        std::min (blockSize, numSamples - start));
        plugin.processBlock (block, midi);
    }

    plugin.releaseResources();
    return output;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return false;

    return true;
}

//==============================================================================
TEST_P (HostedPlugin, AnswersLikeThePlugin)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr) << "bundle not found: " << GetParam().fileOrIdentifier;

    EXPECT_EQ (plugin->getName(), "Talvenorisco");
    EXPECT_EQ (plugin->getTailLengthSeconds(), GetParam().carriesTail ? 30.0 : 0.0);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->hasEditor());

    // The wrappers may add their own bypass or program parameter to ours.
    juce::StringArray names;

    for (auto* parameter : plugin->getParameters())
        names.add (parameter->getName (64));

    ASSERT_GE (names.size(), (int)expectedParameterNames.size()) << names.joinIntoString (", ");

    for (size_t i = 0; i < expectedParameterNames.size(); ++i)
    {
        const juce::String expected (expectedParameterNames[i]);

        if (GetParam().keepsOrder)
        {
            EXPECT_EQ (names[(int)i], expected) << "parameter " << i;
        }

        EXPECT_EQ (std::count (names.begin(), names.end(), expected), 1)
            << expected << " in " << names.joinIntoString (", ");
    }

    ASSERT_EQ (plugin->getNumPrograms(), (int)expectedProgramNames.size());

    juce::StringArray programNames;

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        programNames.add (plugin->getProgramName (i));

    for (size_t i = 0; i < expectedProgramNames.size(); ++i)
    {
        if (GetParam().keepsOrder)
        {
            EXPECT_EQ (programNames[(int)i], expectedProgramNames[i]);
        }

        EXPECT_TRUE (programNames.contains (expectedProgramNames[i])) << programNames.joinIntoString (", ");
    }
}

TEST_P (HostedPlugin, OffersStereoAndRefusesMismatchedLayouts)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    auto layoutOf = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (mono, stereo)));
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (stereo, mono)));
    EXPECT_EQ (plugin->setBusesLayout (layoutOf (mono, mono)), GetParam().acceptsMono);
    EXPECT_TRUE (plugin->setBusesLayout (layoutOf (stereo, stereo)));
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
}

TEST_P (HostedPlugin, ProcessesAtHostRatesAndBlockSizes)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0})
        for (const int blockSize : {1, 31, 512, 4096})
        {
            // The input stops at 2048 samples: the tail after it is the reverb alone.
            const auto output = render (*plugin, rate, blockSize, 8192, 2048);
            float tailPeak = 0.0f;

            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                for (int i = 0; i < output.getNumSamples(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (output.getSample (channel, i)))
                        << rate << " Hz, " << blockSize;

                    if (i >= 2048)
                        tailPeak = std::max (tailPeak, std::abs (output.getSample (channel, i)));
                }

            EXPECT_GT (tailPeak, 0.001f) << rate << " Hz, blocks of " << blockSize;
        }
}

TEST_P (HostedPlugin, StateSavedByOneInstanceRestoresIntoAnother)
{
    auto source = load();
    auto destination = load();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (destination, nullptr);

    juce::Random random (7);

    for (size_t i = 0; i < expectedParameterNames.size(); ++i)
    {
        auto* parameter = source->getParameters()[(int)i];
        // Switches get legal values; the host would otherwise show its own unsnapped ones.
        const bool isSwitch = parameter->getNumSteps() == 2;
        parameter->setValueNotifyingHost (isSwitch ? (float)random.nextBool() : random.nextFloat());
    }

    // Parameter changes reach an LV2 plugin with its next run, as in a running session.
    render (*source, 48000.0, 256, 256);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    destination->setStateInformation (state.getData(), (int)state.getSize());

    EXPECT_TRUE (
        sameSamples (render (*source, 48000.0, 256, 16384), render (*destination, 48000.0, 256, 16384)));

    juce::MemoryBlock restoredState;
    destination->getStateInformation (restoredState);
    EXPECT_EQ (restoredState, state);

    // The host's view of the restored instance shows the saved values, snapped
    // to their steps as the source shows them once it has read its own state back.
    source->setStateInformation (state.getData(), (int)state.getSize());
    int parametersMoved = 0;

    for (int i = 0; i < (int)expectedParameterNames.size(); ++i)
    {
        auto* restored = destination->getParameters()[i];
        EXPECT_FLOAT_EQ (restored->getValue(), source->getParameters()[i]->getValue())
            << restored->getName (64);
        parametersMoved += restored->getValue() != restored->getDefaultValue() ? 1 : 0;
    }

    EXPECT_GT (parametersMoved, 20);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}

TEST_P (HostedPlugin, ShowsAndReadsTheEditorsValueTextWhereTheFormatCarriesIt)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* mix = parameterNamed (*plugin, "Mix");
    auto* highCut = parameterNamed (*plugin, "High Cut");
    auto* size = parameterNamed (*plugin, "Size");
    ASSERT_TRUE (mix != nullptr && highCut != nullptr && size != nullptr);

    if (GetParam().carriesValueText)
    {
        EXPECT_EQ (mix->getText (0.55f, 64), "55 %");
        EXPECT_EQ (highCut->getCurrentValueAsText(), "14.0 kHz");
        EXPECT_FLOAT_EQ (mix->getValueForText ("55 %"), 0.55f);
        EXPECT_EQ (highCut->getText (highCut->getValueForText ("12 kHz"), 64), "12.0 kHz");
        EXPECT_EQ (size->getValueForText ("abc"), size->getValue()) << "unreadable text keeps the value";
    }
    else
    {
        // LV2 has no value text: the host prints the plain value, with no unit.
        EXPECT_EQ (mix->getText (0.55f, 64), "0.55");
        EXPECT_EQ (highCut->getCurrentValueAsText(), "14000");
    }
}

INSTANTIATE_TEST_SUITE_P (
    Formats, HostedPlugin,
    ::testing::Values (FormatCase{"VST3", TALVENORISCO_VST3_BUNDLE, "", true, true, true, true},
                       FormatCase{"LV2", TALVENORISCO_LV2_URI, TALVENORISCO_LV2_DIRECTORY, false, false,
                                  false, false}),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
