// SPDX-License-Identifier: GPL-3.0-or-later
// The audio thread processes without pause while the message thread opens and
// closes editors (their timers running), applies presets, saves and restores
// state and moves parameters. Built with ThreadSanitizer (build-tsan/) this
// test proves the absence of data races; in the normal build it proves that
// nothing crashes and the output stays finite. TALVENORISCO_CONCURRENCY_ROUNDS
// sets the number of editor rounds (12 by default).

#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "HostileInput.h"
#include "helpers/MessagePump.h"
#include "helpers/ProcessorFixture.h"
#include "processor/FactoryPresets.h"

namespace
{
using testing_helpers::runMessageLoopFor;

/** Processes hostile input in a loop on its own thread until stopped. */
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& processorToUse, juce::int64 seed)
        : processor (processorToUse)
        , signal (seed)
        , thread ([this] { run(); })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        keepRunning.store (false);

        if (thread.joinable())
            thread.join();
    }

    juce::int64 getBlocksProcessed() const { return blocksProcessed.load(); }
    bool outputStayedFinite() const { return allFinite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (keepRunning.load())
        {
            if (random.nextInt (64) == 0)
                signal.startRandomKind();

            const int length = 1 + random.nextInt (256);
            signal.fill (buffer, length);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, length);
            processor.processBlock (block, midi);

            if (!std::isfinite (testing_helpers::peakOrInfinity (buffer, length)))
                allFinite.store (false);

            blocksProcessed.fetch_add (1);
        }
    }

    juce::AudioProcessor& processor;
    hostile_input::SignalSource signal;
    std::atomic<bool> keepRunning{true};
    std::atomic<juce::int64> blocksProcessed{0};
    std::atomic<bool> allFinite{true};
    std::thread thread;
};

TEST (Concurrency, MessageThreadWorkRacesNothingOnTheAudioThread)
{
    const juce::int64 seed = 0xC0C0;
    SCOPED_TRACE ("seed " + std::to_string (seed));

    testing_helpers::RenderFixture fixture (48000.0, 2, 256);
    auto& processor = fixture.processor;
    juce::Random random (seed);
    juce::MemoryBlock state;

    AudioThread audio (processor, seed);

    const char* roundsText = std::getenv ("TALVENORISCO_CONCURRENCY_ROUNDS");
    const int rounds = roundsText != nullptr ? std::atoi (roundsText) : 12;

    for (int round = 0; round < rounds; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // A randomizer that moves, so the editor has live values to show.
        hostile_input::setNormalised (processor, random.nextInt (processor.getParameters().size()),
                                      random.nextFloat());
        testing_helpers::setPlain (processor, slotAmountIds[(size_t)random.nextInt (numSlots)], 0.8f);
        runMessageLoopFor (70);
        editor->createComponentSnapshot (editor->getLocalBounds());

        processor.setCurrentProgram (random.nextInt (numFactoryPresets));
        processor.getStateInformation (state);
        hostile_input::scrambleParameters (processor, random);
        runMessageLoopFor (35);
        processor.setStateInformation (state.getData(), (int)state.getSize());
        runMessageLoopFor (35);
    }

    audio.stop();
    EXPECT_GT (audio.getBlocksProcessed(), 0);
    EXPECT_TRUE (audio.outputStayedFinite());
}
} // namespace
