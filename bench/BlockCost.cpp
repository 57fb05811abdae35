// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of every block of a scripted session at 48 kHz stereo in blocks of
// 64, played through the processor as a host plays it: continuous pink noise,
// every factory program switched while playing, FREEZE and REVERSE toggled,
// every parameter automated through its whole range, and the randomizers at
// full (+1, then -1). Prints the distribution of the block costs and the
// events the costliest blocks hold.
//
// Costs are exact instruction counts under valgrind (bench/block-cost.sh runs
// it under callgrind, which dumps its counters after every block, and hands
// the counts back with --costs), or else the fastest of repeated timed runs.
//
// Usage:
//   talvenorisco_block_cost [--repeats R]   time every block R times, keep the fastest
//   talvenorisco_block_cost --costs FILE    report the costs in FILE (one per block, in order)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS
#endif

#include <juce_audio_processors/juce_audio_processors.h>

#include "TestSignal.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/TalvenoriscoAudioProcessor.h"

namespace
{
constexpr double sampleRate = bench_signal::sampleRate;
constexpr int blockSize = 64;
constexpr int blocksPerSecond = (int)sampleRate / blockSize;

/** What a host does before one block: a program change and parameter moves (normalised values). */
struct BlockPlan
{
    int program = -1;
    std::vector<std::pair<std::string, float>> moves;
    std::string context; // the stretch of the session the block belongs to
    std::string events;  // what changed at this block
};

class SessionScript
{
public:
    SessionScript()
    {
        playEveryProgram();
        sweepEveryParameter();
        randomizersAtFull();
    }

    std::vector<BlockPlan> blocks;

private:
    /** Appends numBlocks blocks; returns the first one's index. */
    size_t play (int numBlocks, const std::string& context)
    {
        const auto first = blocks.size();
        blocks.resize (first + (size_t)numBlocks);

        for (auto b = first; b < blocks.size(); ++b)
            blocks[b].context = context;

        return first;
    }

    void addEvent (size_t block, const std::string& text)
    {
        auto& events = blocks[block].events;
        events += (events.empty() ? "" : ", ") + text;
    }

    void switchProgram (size_t block, int program)
    {
        blocks[block].program = program;
        addEvent (block, "program " + std::to_string (program + 1));
    }

    void move (size_t block, const juce::String& id, float normalised, const std::string& event = {})
    {
        blocks[block].moves.emplace_back (id.toStdString(), normalised);

        if (!event.empty())
            addEvent (block, event);
    }

    /** A parameter's plain value, normalised. */
    float normalised (const juce::String& id, float plain)
    {
        return lookup.apvts.getParameter (id)->convertTo0to1 (plain);
    }

    /** Each program for 2 s: FREEZE flipped and back, then REVERSE flipped and back. */
    void playEveryProgram()
    {
        for (int program = 0; program < numFactoryPresets; ++program)
        {
            const auto& preset = factoryPresets[(size_t)program];
            const auto first = play (2 * blocksPerSecond, std::string ("program ") + preset.name);
            switchProgram (first, program);

            const auto second = [first] (double seconds)
            { return first + (size_t)(seconds * blocksPerSecond); };
            const float freeze = preset.freeze ? 1.0f : 0.0f, reverse = preset.reverse ? 1.0f : 0.0f;
            move (second (0.5), ParamIds::freeze, 1.0f - freeze, "FREEZE flipped");
            move (second (1.0), ParamIds::freeze, freeze, "FREEZE back");
            move (second (1.25), ParamIds::reverse, 1.0f - reverse, "REVERSE flipped");
            move (second (1.75), ParamIds::reverse, reverse, "REVERSE back");
        }
    }

    /** Program 7, every parameter in the host's order automated once per
        block from 0 up to 1 and back down over 1 s, then returned to the
        program's value at once and left there for 0.25 s.
    */
    void sweepEveryParameter()
    {
        constexpr int program = 6;
        lookup.setCurrentProgram (program);

        for (auto* parameter : lookup.getParameters())
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;
            const auto first =
                play (blocksPerSecond + blocksPerSecond / 4, "program 7, " + id.toStdString() + " swept");
            const int half = blocksPerSecond / 2;

            if (first == 0 || blocks[first - 1].context.rfind ("program 7,", 0) != 0)
                switchProgram (first, program);

            for (int b = 0; b < blocksPerSecond; ++b)
            {
                const float up = (float)b / (float)half;
                move (first + (size_t)b, id, b <= half ? up : 2.0f - up);
            }

            addEvent (first, id.toStdString() + " sweep starts");
            move (first + (size_t)blocksPerSecond, id, parameter->getValue(), id.toStdString() + " back");
        }
    }

    /** Program 6, every randomizer at +1 for 3 s, then at -1 for 3 s, FREEZE and REVERSE flipped in each. */
    void randomizersAtFull()
    {
        for (const float amount : {1.0f, -1.0f})
        {
            const auto text = amount > 0.0f ? std::string ("+1") : std::string ("-1");
            const auto first = play (3 * blocksPerSecond, "program 6, randomizers at " + text);

            if (amount > 0.0f)
                switchProgram (first, 5);

            for (const auto* id : slotAmountIds)
                move (first, id, normalised (id, amount));

            addEvent (first, "randomizers to " + text);
            const auto second = [first] (double seconds)
            { return first + (size_t)(seconds * blocksPerSecond); };
            move (second (1.0), ParamIds::freeze, 1.0f, "FREEZE on");
            move (second (1.5), ParamIds::freeze, 0.0f, "FREEZE off");
            move (second (2.0), ParamIds::reverse, 1.0f, "REVERSE on");
            move (second (2.5), ParamIds::reverse, 0.0f, "REVERSE off");
        }
    }

    /** Answers what the host would ask: parameter IDs, ranges and a program's values. */
    TalvenoriscoAudioProcessor lookup;
};

/** One run of the session through a fresh processor; calls measure (block index, process) for every block. */
template <typename Measure>
void runSession (const std::vector<BlockPlan>& plans, Measure&& measure)
{
    TalvenoriscoAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    bench_signal::PinkNoise left (0x9E3779B9u), right (0x7F4A7C15u);
    const float gain = 0.25f; // -12 dB

    for (size_t block = 0; block < plans.size(); ++block)
    {
        const auto& plan = plans[block];

        if (plan.program >= 0)
            processor.setCurrentProgram (plan.program);

        for (const auto& [id, value] : plan.moves)
            processor.apvts.getParameter (id)->setValueNotifyingHost (value);

        for (int i = 0; i < blockSize; ++i)
        {
            buffer.setSample (0, i, gain * left.next());
            buffer.setSample (1, i, gain * right.next());
        }

        measure (block, [&] { processor.processBlock (buffer, midi); });
    }
}

/** Instruction counts under callgrind: it collects during processBlock only and dumps after each block. */
void countUnderCallgrind (const std::vector<BlockPlan>& plans)
{
    runSession (plans,
                [] (size_t, auto&& process)
                {
                    CALLGRIND_TOGGLE_COLLECT;
                    process();
                    CALLGRIND_TOGGLE_COLLECT;
                    CALLGRIND_DUMP_STATS;
                });
}

/** The fastest of repeated runs, per block, in nanoseconds. */
std::vector<double> timeBlocks (const std::vector<BlockPlan>& plans, int repeats)
{
    std::vector<double> fastest (plans.size(), 1.0e30);

    for (int r = 0; r < repeats; ++r)
    {
        runSession (plans,
                    [&] (size_t block, auto&& process)
                    {
                        const auto start = std::chrono::steady_clock::now();
                        process();
                        const std::chrono::duration<double, std::nano> took =
                            std::chrono::steady_clock::now() - start;
                        fastest[block] = std::min (fastest[block], took.count());
                    });
    }

    return fastest;
}

std::vector<double> readCosts (const char* path)
{
    std::vector<double> costs;
    std::ifstream file (path);

    for (double cost; file >> cost;)
        costs.push_back (cost);

    return costs;
}

double percentile (std::vector<double> sorted, double p)
{
    const auto index = (size_t)std::min ((double)sorted.size() - 1.0, p / 100.0 * (double)sorted.size());
    return sorted[index];
}

/** The events at a block, or the last ones before it and how many blocks before. */
std::string lastEvents (const std::vector<BlockPlan>& plans, size_t block)
{
    for (auto b = block + 1; b-- > 0;)
        if (!plans[b].events.empty())
            return (b == block ? "" : std::to_string (block - b) + " blocks after ") + plans[b].events;

    return "none";
}

/** Each stretch of the session (one setting, or one sweep) with its costliest block against its own median.
 */
void reportStretches (const std::vector<BlockPlan>& plans, const std::vector<double>& costs)
{
    std::printf (
        "stretches of the session, costliest block against the stretch's median:\n%14s %14s %8s  %s\n",
        "median", "max", "max/med", "stretch");

    for (size_t first = 0; first < plans.size();)
    {
        auto end = first;

        while (end < plans.size() && plans[end].context == plans[first].context)
            ++end;

        std::vector<double> stretch (costs.begin() + (long)first, costs.begin() + (long)end);
        std::sort (stretch.begin(), stretch.end());
        const double median = percentile (stretch, 50.0);
        std::printf ("%14.0f %14.0f %8.3f  %s\n", median, stretch.back(), stretch.back() / median,
                     plans[first].context.c_str());
        first = end;
    }
}

void report (const std::vector<BlockPlan>& plans, const std::vector<double>& costs, const char* unit)
{
    if (costs.size() != plans.size())
    {
        std::fprintf (stderr, "%zu costs for %zu blocks\n", costs.size(), plans.size());
        std::exit (1);
    }

    auto sorted = costs;
    std::sort (sorted.begin(), sorted.end());
    const double median = percentile (sorted, 50.0);

    std::printf ("%zu blocks of %d frames at %.0f Hz (%.1f s), %s per block:\n", costs.size(), blockSize,
                 sampleRate, (double)costs.size() / blocksPerSecond, unit);
    std::printf ("  median %.0f  90th %.0f  99th %.0f  max %.0f  max/median %.3f\n", median,
                 percentile (sorted, 90.0), percentile (sorted, 99.0), sorted.back(), sorted.back() / median);

    std::vector<size_t> order (costs.size());

    for (size_t b = 0; b < order.size(); ++b)
        order[b] = b;

    std::sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return costs[a] > costs[b]; });
    std::printf ("costliest blocks:\n%8s %9s %14s %8s  %s\n", "block", "time s", unit, "/median",
                 "session: the last events, at the block or before it");

    for (size_t k = 0; k < std::min<size_t> (20, order.size()); ++k)
    {
        const auto b = order[k];
        std::printf ("%8zu %9.3f %14.0f %8.3f  %s: %s\n", b, (double)b / blocksPerSecond, costs[b],
                     costs[b] / median, plans[b].context.c_str(), lastEvents (plans, b).c_str());
    }

    reportStretches (plans, costs);
    std::printf ("blocks with events:\n");

    for (size_t b = 0; b < plans.size(); ++b)
        if (!plans[b].events.empty())
            std::printf ("%8zu %9.3f %14.0f %8.3f  %s\n", b, (double)b / blocksPerSecond, costs[b],
                         costs[b] / median, plans[b].events.c_str());
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const std::vector<BlockPlan> plans = SessionScript().blocks;
    int repeats = 5;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i];

        if (name == "--costs")
        {
            report (plans, readCosts (argv[i + 1]), "instructions");
            return 0;
        }

        if (name == "--repeats")
            repeats = std::max (1, std::atoi (argv[i + 1]));
    }

    if (RUNNING_ON_VALGRIND)
    {
        countUnderCallgrind (plans);
        return 0;
    }

    report (plans, timeBlocks (plans, repeats), "ns");
    return 0;
}
