// SPDX-License-Identifier: GPL-3.0-or-later
// Which plugin wrappers are told every parameter's value after the processor is
// prepared and after a state restore: the LV2 wrapper forwards such reports to
// its host as patch:Set messages; the others must not see them.

#include <set>

#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"

namespace
{
/** Collects the indices of the parameters reported as changed, as the wrappers' listeners see them. */
struct ReportedParameters : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        indices.insert (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::set<int> indices;
};

struct WrapperCase
{
    const char* name;
    juce::AudioProcessor::WrapperType wrapperType;
    size_t reportedCount;
};

void PrintTo (const WrapperCase& wrapper, std::ostream* stream)
{
    *stream << wrapper.name;
}

class HostValueReport : public testing::TestWithParam<WrapperCase>
{
};

TEST_P (HostValueReport, AfterPreparingAndAfterAStateRestore)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (GetParam().wrapperType);
    TalvenoriscoAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    ReportedParameters reported;
    processor.addListener (&reported);

    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (reported.indices.size(), GetParam().reportedCount) << "after preparing";

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    reported.indices.clear();
    processor.setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_EQ (reported.indices.size(), GetParam().reportedCount) << "after restoring an unchanged state";

    processor.removeListener (&reported);
}

INSTANTIATE_TEST_SUITE_P (
    Wrappers, HostValueReport,
    testing::Values (WrapperCase{"LV2", juce::AudioProcessor::wrapperType_LV2, 28},
                     WrapperCase{"VST3", juce::AudioProcessor::wrapperType_VST3, 0},
                     WrapperCase{"Standalone", juce::AudioProcessor::wrapperType_Standalone, 0},
                     WrapperCase{"Undefined", juce::AudioProcessor::wrapperType_Undefined, 0}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
