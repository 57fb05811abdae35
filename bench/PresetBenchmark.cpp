// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the burst test signal through every factory preset at 48 kHz stereo
// in blocks of 512 and reports the real-time factor (seconds of audio per CPU
// second of the block loop), the resident memory, the time prepareToPlay
// takes, a digest of the output and the output checks. Under valgrind
// (bench/callgrind.sh) only the block loop is instrumented, which gives exact
// instruction counts.
//
// With --idle S it measures a silent track instead: untimed, the first 3 s
// of the test signal and then S seconds of silence, in which the tank comes
// to rest; then the timed loop renders silence.
//
// Usage: talvenorisco_bench [--seconds S] [--repeats R] [--preset N] [--idle S]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <juce_audio_processors/juce_audio_processors.h>

#include "OutputDigest.h"
#include "TestSignal.h"
#include "processor/FactoryPresets.h"
#include "processor/TalvenoriscoAudioProcessor.h"

namespace
{
struct Options
{
    double seconds = 30.0;
    int repeats = 3;
    int preset = -1; // all
    double idleSeconds =
        -1.0; // measure a silent track after this much silence (below 0: play the test signal)
};

struct RunResult
{
    double cpuSeconds = 0.0;
    uint64_t digest = 0;
    bool finite = true;
    double tailDb = -999.0;
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + 1.0e-9 * (double)now.tv_nsec;
}

/** A field of /proc/self/status in MiB (VmRSS, VmHWM). */
double statusMiB (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (field + ":", 0) == 0)
            return std::atof (line.c_str() + field.size() + 1) / 1024.0;

    return 0.0;
}

class PresetRun
{
public:
    explicit PresetRun (int presetIndex)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (bench_signal::sampleRate, bench_signal::blockSize);
        processor.setCurrentProgram (presetIndex);

        const auto start = std::chrono::steady_clock::now();
        processor.prepareToPlay (bench_signal::sampleRate, bench_signal::blockSize);
        prepareMilliseconds =
            std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    /** Wall time prepareToPlay took. */
    double prepareMilliseconds = 0.0;

    /** One second of silence, untimed: first-touch page faults and lazy set-up. */
    void warmUp()
    {
        for (int block = 0; block < (int)bench_signal::sampleRate / bench_signal::blockSize; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    /** Untimed: a signal and then seconds of silence, so that a silent track's engine can settle. */
    void settle (const std::vector<float>& left, const std::vector<float>& right, double silentSeconds)
    {
        const auto blocks = (size_t)(silentSeconds * bench_signal::sampleRate) / bench_signal::blockSize;

        for (size_t offset = 0; offset + bench_signal::blockSize <= left.size();
             offset += bench_signal::blockSize)
        {
            buffer.copyFrom (0, 0, left.data() + offset, bench_signal::blockSize);
            buffer.copyFrom (1, 0, right.data() + offset, bench_signal::blockSize);
            processor.processBlock (buffer, midi);
        }

        for (size_t block = 0; block < blocks; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    RunResult render (const std::vector<float>& left, const std::vector<float>& right)
    {
        RunResult result;
        result.digest = output_digest::start;
        std::vector<float> outLeft (left.size()), outRight (right.size());

        const double start = processCpuSeconds();
        CALLGRIND_START_INSTRUMENTATION;

        for (size_t offset = 0; offset < left.size(); offset += bench_signal::blockSize)
        {
            buffer.copyFrom (0, 0, left.data() + offset, bench_signal::blockSize);
            buffer.copyFrom (1, 0, right.data() + offset, bench_signal::blockSize);
            processor.processBlock (buffer, midi);
            std::copy_n (buffer.getReadPointer (0), bench_signal::blockSize, outLeft.data() + offset);
            std::copy_n (buffer.getReadPointer (1), bench_signal::blockSize, outRight.data() + offset);
        }

        CALLGRIND_STOP_INSTRUMENTATION;
        result.cpuSeconds = processCpuSeconds() - start;

        output_digest::add (result.digest, outLeft.data(), outLeft.size());
        output_digest::add (result.digest, outRight.data(), outRight.size());
        checkOutput (left, right, outLeft, outRight, result);
        return result;
    }

private:
    /** Finite output everywhere, and the tail level where the input is silent. */
    static void checkOutput (const std::vector<float>& left, const std::vector<float>& right,
                             const std::vector<float>& outLeft, const std::vector<float>& outRight,
                             RunResult& result)
    {
        double tailEnergy = 0.0;
        size_t tailSamples = 0;

        for (size_t i = 0; i < outLeft.size(); ++i)
        {
            if (!std::isfinite (outLeft[i]) || !std::isfinite (outRight[i]))
            {
                result.finite = false;
                continue;
            }

            if (left[i] == 0.0f && right[i] == 0.0f)
            {
                tailEnergy += (double)outLeft[i] * outLeft[i] + (double)outRight[i] * outRight[i];
                tailSamples += 2;
            }
        }

        if (tailEnergy > 0.0)
            result.tailDb = 10.0 * std::log10 (tailEnergy / (double)tailSamples);
    }

    TalvenoriscoAudioProcessor processor;
    juce::AudioBuffer<float> buffer{2, bench_signal::blockSize};
    juce::MidiBuffer midi;
};

Options parseOptions (int argc, char** argv)
{
    Options options;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i];

        if (name == "--seconds")
            options.seconds = std::atof (argv[i + 1]);
        else if (name == "--repeats")
            options.repeats = std::max (1, std::atoi (argv[i + 1]));
        else if (name == "--preset")
            options.preset = std::atoi (argv[i + 1]);
        else if (name == "--idle")
            options.idleSeconds = std::atof (argv[i + 1]);
    }

    return options;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto options = parseOptions (argc, argv);

    std::vector<float> left, right, settleLeft, settleRight;
    const size_t frames = bench_signal::framesFor (options.seconds);
    bench_signal::makeBursts (left, right, frames);
    const bool idle = options.idleSeconds >= 0.0;

    if (idle)
    {
        settleLeft.assign (left.begin(),
                           left.begin() + (ptrdiff_t)std::min (left.size(), bench_signal::framesFor (3.0)));
        settleRight.assign (right.begin(), right.begin() + (ptrdiff_t)settleLeft.size());
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
    }
    const double audioSeconds = (double)frames / bench_signal::sampleRate;

    std::vector<int> presets;

    for (int p = 0; p < numFactoryPresets; ++p)
        if (options.preset < 0 || options.preset == p)
            presets.push_back (p);

    // Runs are interleaved (every preset once per round) so slow phases of a
    // shared machine hit all presets alike.
    std::vector<std::vector<RunResult>> results (presets.size());
    double engineMiB = 0.0, slowestPrepareMs = 0.0;

    for (int round = 0; round < options.repeats; ++round)
    {
        for (size_t k = 0; k < presets.size(); ++k)
        {
            const double before = statusMiB ("VmRSS");
            PresetRun run (presets[k]);
            slowestPrepareMs = std::max (slowestPrepareMs, run.prepareMilliseconds);
            run.warmUp();

            if (idle)
                run.settle (settleLeft, settleRight, options.idleSeconds);

            engineMiB = std::max (engineMiB, statusMiB ("VmRSS") - before);
            results[k].push_back (run.render (left, right));
        }
    }

    std::printf ("%-28s %9s %9s %9s  %-16s %6s %8s\n", "preset", "RT best", "RT median", "%core", "digest",
                 "finite", "tail dB");
    bool allGood = true;

    for (size_t k = 0; k < presets.size(); ++k)
    {
        auto& runs = results[k];
        std::sort (runs.begin(), runs.end(),
                   [] (const auto& a, const auto& b) { return a.cpuSeconds < b.cpuSeconds; });
        const double best = audioSeconds / runs.front().cpuSeconds;
        const double median = audioSeconds / runs[runs.size() / 2].cpuSeconds;
        const auto& first = runs.front();
        allGood = allGood && first.finite;

        std::printf ("%-28s %9.1f %9.1f %9.2f  %016llx %6d %8.1f\n", factoryPresets[(size_t)presets[k]].name,
                     best, median, 100.0 / median, (unsigned long long)first.digest, first.finite ? 1 : 0,
                     first.tailDb);
    }

    std::printf ("audio %.1f s per run, %d runs per preset; processor resident memory %.1f MiB, process peak "
                 "%.1f MiB; prepareToPlay at most %.2f ms\n",
                 audioSeconds, options.repeats, engineMiB, statusMiB ("VmHWM"), slowestPrepareMs);
    return allGood ? 0 : 1;
}
