// SPDX-License-Identifier: GPL-3.0-or-later
// The audio path neither allocates, frees nor locks: counted around every
// processBlock call while the message side switches presets, restores state
// and sweeps parameters between blocks.

#include <cstdlib>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "HostileInput.h"
#include "RealtimeWatch.h"
#include "helpers/ProcessorFixture.h"
#include "processor/FactoryPresets.h"

namespace
{
using hostile_input::SignalKind;
using hostile_input::SignalSource;

struct RealtimeCase
{
    double sampleRate;
    int blockSize;
};

std::ostream& operator<< (std::ostream& out, const RealtimeCase& c)
{
    return out << c.sampleRate << " Hz, blocks of " << c.blockSize;
}

/** Feeds blocks of a fixed size to a processor, counting the audio thread's
    forbidden events around each processBlock call only.
*/
class CountingHost
{
public:
    CountingHost (juce::AudioProcessor& processorToUse, int blockSizeToUse, juce::int64 seed)
        : processor (processorToUse)
        , blockSize (blockSizeToUse)
        , buffer (2, blockSizeToUse)
        , signal (seed)
    {
        signal.start (SignalKind::loudNoise);
    }

    void processBlocks (int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
            process (blockSize);
    }

    void process (int numSamples)
    {
        signal.fill (buffer, numSamples);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                        numSamples);

        {
            realtime_watch::ScopedAudioThread audioThread;
            processor.processBlock (block, midi);
        }

        ++blocksProcessed;
        samplesProcessed += numSamples;
    }

    juce::int64 blocksProcessed = 0;
    juce::int64 samplesProcessed = 0;

    SignalSource& getSignal() noexcept { return signal; }

private:
    juce::AudioProcessor& processor;
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    SignalSource signal;
};

class RealtimeSafety : public ::testing::TestWithParam<RealtimeCase>
{
};

TEST_P (RealtimeSafety, ProcessBlockNeverAllocatesFreesOrLocks)
{
    const auto [sampleRate, blockSize] = GetParam();
    const juce::int64 seed = 0x5EED0000 + blockSize;
    SCOPED_TRACE ("seed " + std::to_string (seed));

    testing_helpers::RenderFixture fixture (sampleRate, 2, blockSize);
    auto& processor = fixture.processor;
    juce::Random random (seed);
    CountingHost host (processor, blockSize, seed);

    juce::MemoryBlock initialState;
    processor.getStateInformation (initialState);

    const auto before = realtime_watch::eventsSoFar();

    // Long enough per preset for the 16- and 64-sample modulators to update.
    const int blocksPerPreset = std::max (2, 1024 / blockSize);

    for (int preset = 0; preset < numFactoryPresets; ++preset)
    {
        processor.setCurrentProgram (preset);
        host.getSignal().start ((SignalKind)(preset % (int)SignalKind::numKinds));

        for (int i = 0; i < blocksPerPreset; ++i)
        {
            hostile_input::setNormalised (processor, random.nextInt (processor.getParameters().size()),
                                          random.nextFloat());
            host.processBlocks (1);
        }

        host.process (0);
        processor.setStateInformation (initialState.getData(), (int)initialState.getSize());
        host.processBlocks (1);
    }

    // Every parameter through its range, switches included.
    for (int index = 0; index < processor.getParameters().size(); ++index)
        for (const float value : {0.0f, 1.0f, 0.5f})
        {
            hostile_input::setNormalised (processor, index, value);
            host.processBlocks (1);
        }

    const auto after = realtime_watch::eventsSoFar();
    EXPECT_EQ (after.allocations - before.allocations, 0);
    EXPECT_EQ (after.frees - before.frees, 0);
    EXPECT_EQ (after.locks - before.locks, 0);
    std::cout << "[ realtime ] " << GetParam() << ": " << host.blocksProcessed << " blocks, "
              << host.samplesProcessed << " samples, " << (after.allocations - before.allocations)
              << " allocations, " << (after.frees - before.frees) << " frees, "
              << (after.locks - before.locks) << " locks" << std::endl;
}

std::vector<RealtimeCase> allCases()
{
    std::vector<RealtimeCase> cases;

    for (const double rate : {44100.0, 48000.0, 96000.0})
        for (const int blockSize : {1, 64, 512, 4096})
            cases.push_back ({rate, blockSize});

    return cases;
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlockSizes, RealtimeSafety, ::testing::ValuesIn (allCases()));

// Keeps the compiler from removing an allocation it can see is unused.
void* volatile escapedPointer = nullptr;

// The counter must see what it is meant to catch, or a silent zero proves nothing.
TEST (RealtimeWatch, CountsAllocationsFreesAndLocksOnTheAudioThreadOnly)
{
    const auto before = realtime_watch::eventsSoFar();
    auto unwatched = std::make_unique<std::vector<float>> (64);
    escapedPointer = unwatched.get();
    unwatched.reset();

    {
        realtime_watch::ScopedAudioThread audioThread;
        auto watched = std::make_unique<int> (1);
        escapedPointer = watched.get();
        escapedPointer = std::malloc (16);
        std::free (escapedPointer);
        watched.reset();
        std::mutex mutex;
        const std::lock_guard<std::mutex> lock (mutex);
    }

    const auto after = realtime_watch::eventsSoFar();
    EXPECT_EQ (after.allocations - before.allocations, 2);
    EXPECT_EQ (after.frees - before.frees, 2);
    EXPECT_EQ (after.locks - before.locks, 1);
}
} // namespace
