// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"
#include "processor/Attenurandomizer.h"

using testing_helpers::RenderFixture;
using testing_helpers::setPlain;

namespace
{
std::array<float, numSlots> liveValuesOf (TalvenoriscoAudioProcessor& processor)
{
    std::array<float, numSlots> values{};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.liveValues[i].load();

    return values;
}

void processSilence (TalvenoriscoAudioProcessor& processor, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** Effective values of each block, in every slot, over a number of blocks. */
std::vector<std::array<float, numSlots>> effectiveSequence (TalvenoriscoAudioProcessor& processor,
                                                            int numBlocks)
{
    std::vector<std::array<float, numSlots>> sequence;

    for (int block = 0; block < numBlocks; ++block)
    {
        processSilence (processor, 512);
        sequence.push_back (liveValuesOf (processor));
    }

    return sequence;
}

void setAllAmounts (TalvenoriscoAudioProcessor& processor, float amount)
{
    for (auto* id : slotAmountIds)
        setPlain (processor, id, amount);
}
} // namespace

TEST (Attenurandomizer, WindowFoldsAtTheEdges)
{
    struct Case
    {
        int slot;
        float base, magnitude, position, expected;
    };

    const Case cases[] = {
        {predelaySlot, 0.1f, 1.0f, 1.0f, 0.9875f}, // 0.45 below 0 folds onto the top
        {predelaySlot, 0.1f, 1.0f, -1.0f, 0.0f},
        {sizeSlot, 0.1f, 1.0f, 1.0f, 0.6375f}, // SIZE's narrower window
        {sizeSlot, 0.1f, 1.0f, -1.0f, 0.0f},
        {decaySlot, 0.95f, 1.0f, -1.0f, 0.025f}, // 0.5 above 1 folds onto the bottom
        {decaySlot, 0.95f, 1.0f, 1.0f, 1.0f},
        {mixSlot, 0.5f, 0.2f, 0.5f, 0.555f}, // inside the range: plain proportion
        {mixSlot, 0.5f, 0.2f, -2.0f, 0.39f}, // positions clamp to [-1, 1]
    };

    for (const auto& c : cases)
        EXPECT_NEAR (positionInWindow (c.slot, c.base, c.magnitude, c.position), c.expected, 1e-6f)
            << "slot " << c.slot << " base " << c.base << " position " << c.position;
}

TEST (Attenurandomizer, AllAmountsZeroPassEveryValueThroughExactly)
{
    // In slot order, a value no other control shares.
    const std::pair<const char*, float> settings[] = {
        {"PREDELAY", 12.5f},  {"SIZE", 2.2f},  {"DECAY", 0.61f},       {"FEEDBACK", 0.93f},
        {"DIFFUSION", 0.37f}, {"MIX", 0.74f},  {"LOWCUT", 137.5f},     {"HIGHCUT", 5100.0f},
        {"MOD", 1.6f},        {"WARP", 0.29f}, {"SHIMMER_MIX", 0.18f}, {"SHIMMER_PITCH", -3.37f}};
    RenderFixture fixture;
    auto& processor = fixture.processor;

    for (const auto& [id, value] : settings)
        setPlain (processor, id, value);

    processSilence (processor, 512);

    for (int slot = 0; slot < numSlots; ++slot)
    {
        EXPECT_EQ (processor.liveNormalised[(size_t)slot].load(), -1.0f) << slot;
        EXPECT_FLOAT_EQ (processor.liveValues[(size_t)slot].load(), settings[slot].second)
            << settings[slot].first;
    }
}

TEST (Attenurandomizer, PitchLockHoldsTheShiftToWholeSemitones)
{
    const std::pair<float, float> cases[] = {{7.4f, 7.0f}, {-2.5f, -3.0f}, {2.5f, 3.0f}, {-12.0f, -12.0f}};

    for (auto [set, locked] : cases)
    {
        RenderFixture fixture;
        auto& processor = fixture.processor;
        setPlain (processor, "SHIMMER_PITCH_LOCK", 1.0f);
        setPlain (processor, "SHIMMER_PITCH", set);
        processSilence (processor, 256);
        EXPECT_EQ (processor.liveValues[shimmerPitchSlot].load(), locked) << set;

        // An active randomizer still lands on whole semitones inside the range.
        setPlain (processor, "SHIMMER_PITCH_RND", -1.0f);

        for (int block = 0; block < 400; ++block)
        {
            processSilence (processor, 512);
            const float shift = processor.liveValues[shimmerPitchSlot].load();
            ASSERT_EQ (shift, std::round (shift)) << set << " block " << block;
            ASSERT_GE (shift, -12.0f);
            ASSERT_LE (shift, 12.0f);
        }
    }
}

TEST (Attenurandomizer, AmountStepActivatesTheSlotOneBlockLater)
{
    RenderFixture fixture;
    auto& processor = fixture.processor;
    processSilence (processor, 512);

    setPlain (processor, "DECAY_RND", 1.0f);
    processSilence (processor, 512); // the block that first sees the amount still uses the plain value
    EXPECT_EQ (processor.liveNormalised[decaySlot].load(), -1.0f);
    EXPECT_FLOAT_EQ (processor.liveValues[decaySlot].load(), 0.5f); // DECAY's default

    processSilence (processor, 512);
    EXPECT_GE (processor.liveNormalised[decaySlot].load(), 0.0f);

    // Back to 0: the smoothed amount dies away and the slot rests again.
    setPlain (processor, "DECAY_RND", 0.0f);
    for (int block = 0; block < 100; ++block)
        processSilence (processor, 512);
    EXPECT_EQ (processor.liveNormalised[decaySlot].load(), -1.0f);
    EXPECT_FLOAT_EQ (processor.liveValues[decaySlot].load(), 0.5f); // DECAY's default
}

TEST (Attenurandomizer, SequenceRepeatsAfterPrepareAndAcrossProcessors)
{
    auto configure = [] (TalvenoriscoAudioProcessor& processor)
    {
        setAllAmounts (processor, 0.8f);
        setPlain (processor, "SIZE_RND", -0.6f);
        setPlain (processor, "HIGHCUT_RND", -1.0f);
    };

    RenderFixture first, second;
    configure (first.processor);
    configure (second.processor);
    first.prepare();
    second.prepare();

    // The first random points arrive after a few seconds.
    const int numBlocks = 1000;
    const auto sequence = effectiveSequence (first.processor, numBlocks);
    EXPECT_EQ (effectiveSequence (second.processor, numBlocks), sequence);

    first.prepare();
    EXPECT_EQ (effectiveSequence (first.processor, numBlocks), sequence);

    // The values actually move, and active values sit on the parameters' grids.
    std::set<float> sizes;
    for (const auto& values : sequence)
    {
        sizes.insert (values[sizeSlot]);
        EXPECT_EQ (values[lowCutSlot] * 2.0f, std::round (values[lowCutSlot] * 2.0f));
        EXPECT_EQ (values[highCutSlot], std::round (values[highCutSlot]));
    }
    EXPECT_GT (sizes.size(), 20u);
}

TEST (Attenurandomizer, PositiveAmountsBloomAroundTheValueNegativeOnesDwellAtTheEdges)
{
    // Over ten minutes of slot updates, measure how far from the set value the
    // randomized position lies, relative to the window's half-width.
    auto meanDistance = [] (float amount, int slot)
    {
        AttenurandomizerBank bank;
        bank.prepare (48000.0);
        bank.setAmount (slot, amount, true);
        const float base = 0.5f, halfWidth = 0.55f * std::abs (amount);
        double sum = 0.0;
        int count = 0;

        for (int step = 0; step < 100 * 600; ++step)
        {
            bank.advance (480);
            sum += std::abs (bank.modulate (slot, base) - base) / halfWidth;
            ++count;
        }

        return sum / count;
    };

    for (int slot : {predelaySlot, decaySlot, modSlot})
    {
        const double bloom = meanDistance (0.6f, slot);
        const double edge = meanDistance (-0.6f, slot);
        SCOPED_TRACE ("slot " + std::to_string (slot));
        EXPECT_LT (bloom, 0.35);
        EXPECT_GT (edge, 0.45);
        EXPECT_GT (edge, bloom * 1.5);
    }
}

TEST (Attenurandomizer, AnActiveRandomizerMovesTheSound)
{
    // Long enough for the SIZE slot's first random points to arrive.
    const auto input = testing_helpers::makeNoise (2, 48000 * 6, 7, 0.25f);

    auto renderWithSizeAmount = [&] (float amount)
    {
        RenderFixture fixture;
        setPlain (fixture.processor, "SIZE_RND", amount);
        fixture.prepare();
        return fixture.render (input, 512);
    };

    const auto still = renderWithSizeAmount (0.0f);
    const auto moving = renderWithSizeAmount (1.0f);

    EXPECT_TRUE (testing_helpers::allFinite (still));
    EXPECT_TRUE (testing_helpers::allFinite (moving));
    EXPECT_FALSE (testing_helpers::bitIdentical (still, moving));

    // The difference is audible, not a rounding residue.
    juce::AudioBuffer<float> difference (moving);
    for (int c = 0; c < 2; ++c)
        difference.addFrom (c, 0, still, c, 0, still.getNumSamples(), -1.0f);
    EXPECT_GT (difference.getRMSLevel (0, 0, difference.getNumSamples()),
               0.01f * still.getRMSLevel (0, 0, still.getNumSamples()));
}

TEST (Attenurandomizer, AdvancingByABlockEqualsAdvancingSampleBySample)
{
    // The processor moves the bank on once per block; uneven blocks must land
    // on the same update points as single samples.
    AttenurandomizerBank perSample, perBlock;

    for (auto* bank : {&perSample, &perBlock})
    {
        bank->prepare (48000.0);
        bank->setAmount (sizeSlot, 0.8f, true);
        bank->setAmount (decaySlot, -0.6f, true);
    }

    const int blockSizes[]{1, 17, 0, 512, 15, 16, 4096, 3};
    int block = 0;

    for (int round = 0; round < 40; ++round)
    {
        const int length = blockSizes[(size_t)(block++ % 8)];
        perBlock.advance (length);

        for (int n = 0; n < length; ++n)
            perSample.advance (1);

        for (const int slot : {sizeSlot, decaySlot})
            ASSERT_EQ (perBlock.getOutput (slot), perSample.getOutput (slot)) << "round " << round;
    }
}

// A bank whose amounts have settled runs only its moving slots' curves and
// outputs. The slots are independent, so beside one slot that keeps gliding
// (which makes every update the full one) every other slot must step as in a
// settled bank, bit for bit: resting, bell-shaped and edge-seeking, through
// the points they take, and through amounts that change and settle again.
TEST (Attenurandomizer, SettledSlotsStepAsTheFullUpdateSteps)
{
    // Slot 11 glides in the full bank; 0.0004 rests below the resting amount.
    const float amounts[numSlots]{0.0f,  0.3f, -0.6f, 1.0f,   0.0004f, -1.0f,
                                  0.15f, 0.0f, 0.7f,  -0.25f, 0.05f,   0.9f};
    constexpr int gliding = shimmerPitchSlot;
    constexpr int numSamples = 8 * 48000;

    for (const int blockSize : {1, 37, 512})
    {
        AttenurandomizerBank settled, full;

        for (auto* bank : {&settled, &full})
        {
            bank->prepare (48000.0);

            for (int slot = 0; slot < numSlots; ++slot)
                bank->setAmount (slot, amounts[slot], true);
        }

        for (int done = 0, block = 0; done < numSamples; done += blockSize, ++block)
        {
            // Half-way a moving slot comes to rest (its output fades) and a resting one moves.
            if (done < numSamples / 2 && done + blockSize >= numSamples / 2)
                for (auto* bank : {&settled, &full})
                {
                    bank->setAmount (sizeSlot, 0.0f, false);
                    bank->setAmount (highCutSlot, -0.5f, false);
                }

            full.setAmount (gliding, (block & 1) != 0 ? 0.2f : 0.8f, false);
            settled.advance (blockSize);
            full.advance (blockSize);

            for (int slot = 0; slot < numSlots; ++slot)
                if (slot != gliding)
                {
                    ASSERT_EQ (bitsOf (settled.getOutput (slot)), bitsOf (full.getOutput (slot)))
                        << "blocks of " << blockSize << ", slot " << slot << ", sample " << done;
                    ASSERT_EQ (bitsOf (settled.getAmountSmoothed (slot)),
                               bitsOf (full.getAmountSmoothed (slot)))
                        << "blocks of " << blockSize << ", slot " << slot << ", sample " << done;
                }
        }
    }
}
