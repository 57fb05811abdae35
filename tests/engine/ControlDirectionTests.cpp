// SPDX-License-Identifier: GPL-3.0-or-later
// Each control moves what can be heard in the direction its name promises:
// two settings of one control, the same input, and one measure taken on the
// wet tail after the input has ended.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "helpers/EngineFixture.h"

namespace
{
using testing_helpers::EngineFixture;

constexpr double sampleRate = 48000.0;
constexpr double pi = juce::MathConstants<double>::pi;

//==============================================================================
// Inputs: each is followed by silence, and the measure sees only what comes after it.

std::vector<float> impulse()
{
    // The tail is taken from sample 1 on, so whatever the engine puts out during the impulse
    // itself is not measured.
    return {1.0f};
}

std::vector<float> noiseBurst()
{
    const auto noise = testing_helpers::makeNoise (1, (int)(0.1 * sampleRate), 7);
    // Copies the samples out, since the noise buffer ends with this function.
    return {noise.getReadPointer (0), noise.getReadPointer (0) + noise.getNumSamples()};
}

constexpr double toneHz = 440.0;

std::vector<float> toneBurst()
{
    // 0.3 s holds 132 whole cycles of 440 Hz, so the tone stops at a zero crossing without a click
    // that would spread energy to other frequencies.
    std::vector<float> tone ((size_t)(0.3 * sampleRate));

    for (size_t n = 0; n < tone.size(); ++n)
        tone[n] = (float)(0.3 * std::sin (2.0 * pi * toneHz * (double)n / sampleRate));

    return tone;
}

/** 40 ms rising from 300 Hz to 4 kHz: its time reversal falls, and the two hardly correlate. */
std::vector<float> chirp()
{
    std::vector<float> sweep ((size_t)(0.04 * sampleRate));
    const double duration = (double)sweep.size() / sampleRate;

    for (size_t n = 0; n < sweep.size(); ++n)
    {
        const double t = (double)n / sampleRate;
        // The phase is the integral of the frequency, hence the halved t squared term. The
        // frequency is 300 + 3700 * t / duration, which gives 300 Hz at t = 0 and 4000 Hz at the
        // end.
        sweep[n] =
            (float)(0.5 * std::sin (2.0 * pi * (300.0 * t + (4000.0 - 300.0) * t * t / (2.0 * duration))));
    }

    return sweep;
}

//==============================================================================
// Measures of a tail (channel 0, from the first sample after the input).

/** The share of a Hann-windowed signal's energy between loHz and hiHz. */
double bandShare (const std::vector<float>& signal, double loHz, double hiHz)
{
    const auto size = signal.size();
    std::vector<double> windowed (size);
    double total = 0.0;

    for (size_t n = 0; n < size; ++n)
    {
        // The window fades both ends to zero; without it the cut edges of the slice would leak a
        // strong tone's energy into distant bands.
        windowed[n] = (0.5 - 0.5 * std::cos (2.0 * pi * (double)n / (double)size)) * signal[n];
        total += windowed[n] * windowed[n];
    }

    double band = 0.0;

    // A direct Fourier sum per bin, not an FFT, so it works for any length but costs one pass over
    // the signal for each bin in the band. Bins are sampleRate / size apart: 14400 samples give
    // steps of 3.33 Hz.
    for (size_t k = 0; k <= size / 2; ++k)
    {
        const double hz = (double)k * sampleRate / (double)size;

        // The lower limit is included and the upper is not, so adjoining bands never count a bin
        // twice.
        if (hz < loHz || hz >= hiHz)
            continue;

        // Turning a unit vector by a fixed step replaces a sine and cosine call per sample.
        const auto step = std::polar (1.0, -2.0 * pi * (double)k / (double)size);
        std::complex<double> rotation (1.0), sum;

        for (size_t n = 0; n < size; ++n, rotation *= step)
            sum += windowed[n] * rotation;

        // The signal is real, so a bin between 0 and half the sample rate stands for itself and
        // its mirror image and counts twice; the two end bins have no mirror. Divided by size, the
        // sum over all bins then equals total, and the full band has share 1.
        const bool edge = k == 0 || 2 * k == size;
        band += (edge ? 1.0 : 2.0) * std::norm (sum) / (double)size;
    }

    // A silent signal gives 0 instead of dividing zero by zero.
    return total > 0.0 ? band / total : 0.0;
}

// The range is not checked, so the slice must end inside the tail. Tails here last 0.6 s and the
// latest slice ends at 0.5 s.
std::vector<float> slice (const std::vector<float>& tail, double fromSeconds, double seconds)
{
    const auto start = tail.begin() + (long)(fromSeconds * sampleRate);
    return {start, start + (long)(seconds * sampleRate)};
}

double energy (const std::vector<float>& signal)
{
    double sum = 0.0;

    for (const float x : signal)
        sum += (double)x * x;

    return sum;
}

/** The first sample above a hundredth of the tail's peak. */
double onsetSample (const std::vector<float>& tail)
{
    // The threshold is relative to the peak, so a setting that also changes the level does not
    // shift the onset by itself.
    float peak = 0.0f;

    for (const float x : tail)
        peak = std::max (peak, std::abs (x));

    for (size_t n = 0; n < tail.size(); ++n)
        if (std::abs (tail[n]) > 0.01f * peak)
            return (double)n;

    // Reached for a silent tail: its peak is 0 and no sample exceeds 0. The result is then the
    // tail's length.
    return (double)tail.size();
}

/** Largest magnitude of the cross-correlation of a signal with a reference, over every lag. */
double largestCorrelation (const std::vector<float>& signal, const std::vector<float>& reference)
{
    double largest = 0.0;

    // Only lags where the reference fits completely are tried; a signal shorter than the reference
    // gives 0.
    for (size_t lag = 0; lag + reference.size() <= signal.size(); ++lag)
    {
        double sum = 0.0;

        for (size_t n = 0; n < reference.size(); ++n)
            sum += (double)signal[lag + n] * reference[n];

        // The absolute value lets a copy with inverted polarity count as much as an upright one.
        largest = std::max (largest, std::abs (sum));
    }

    return largest;
}

/** How much more the tail resembles the reversed chirp than the chirp itself. */
double reversedLikeness (const std::vector<float>& tail)
{
    const auto forward = chirp();
    const std::vector<float> backward (forward.rbegin(), forward.rend());
    const auto early = slice (tail, 0.0, 0.5);
    // The correlations need no normalising: the chirp and its reversal hold the same energy, and
    // the tail's level cancels in the ratio. Above 1 the tail is more like the reversed chirp.
    return largestCorrelation (early, backward) / largestCorrelation (early, forward);
}

/** Normalised echo density: the share of samples beyond one standard
    deviation, over the share a Gaussian noise has (about 0.3173). Sparse
    echoes give nearly 0, a dense tail about 1.
*/
double echoDensity (const std::vector<float>& signal)
{
    // The root mean square, which is the standard deviation when the mean is taken as zero.
    const double deviation = std::sqrt (energy (signal) / (double)signal.size());
    int beyond = 0;

    for (const float x : signal)
        beyond += std::abs (x) > deviation ? 1 : 0;

    // The erfc term is the Gaussian share, 0.3173. In a 0.1 s slice of 4800 samples, about 1523
    // beyond the deviation give a density of 1.
    return (double)beyond / (double)signal.size() / std::erfc (1.0 / std::sqrt (2.0));
}

//==============================================================================
struct ControlDirection
{
    const char* control;
    // Called afresh for each setting, so it must return the same samples each time.
    std::function<std::vector<float>()> input;
    std::function<void (EngineSettings&, bool second)> set; // the first or the second setting
    std::function<double (const std::vector<float>&)> measure;
    // The value also picks the direction: 10.0 asks for at least ten times the first measure, 0.2
    // for at most a fifth of it.
    double minRatio;                   // second / first at least this (below 1: at most)
    // Infinite by default, so rows that leave it out have no cap.
    double secondAtMost = HUGE_VAL;    // and the second setting's measure no more than this
    // NaN marks it as not used. When set, it replaces both the ratio and the cap.
    double difference = std::nan (""); // or second - first equal to this, within 2
};

std::ostream& operator<< (std::ostream& stream, const ControlDirection& row)
{
    return stream << row.control;
}

/** The tail of an input through an engine at MIX 1 with the control's setting. */
std::vector<float> tailOf (const ControlDirection& row, bool second)
{
    // A common starting point for both runs: fully wet, so the dry input adds nothing, and without
    // modulation, which would spread the spectrum by itself.
    EngineSettings settings;
    settings.mix = 1.0f;
    settings.modDepthMs = 0.0f;
    settings.decay = 0.7f;
    // Comes after the defaults so that a row can override them, as the DECAY and MOD rows do.
    row.set (settings, second);

    const auto input = row.input();
    constexpr int tailLength = (int)(0.6 * sampleRate);
    juce::AudioBuffer<float> buffer (2, (int)input.size() + tailLength);
    // A new AudioBuffer's samples are not initialised; clearing them makes the silence after the
    // input.
    buffer.clear();

    for (int c = 0; c < 2; ++c)
        for (size_t n = 0; n < input.size(); ++n)
            buffer.setSample (c, (int)n, input[n]);

    // Each call builds its own engine, so nothing of the first setting's tail remains in the
    // second.
    EngineFixture fixture (sampleRate, 2, settings);
    const auto output = fixture.render (buffer, 512);
    const auto* left = output.getReadPointer (0);
    // Skips as many output samples as the input had, which leaves the 0.6 s that follow it.
    return {left + input.size(), left + output.getNumSamples()};
}

class ControlDirections : public ::testing::TestWithParam<ControlDirection>
{
};

TEST_P (ControlDirections, MoveTheTailTheWayTheControlSays)
{
    const auto& row = GetParam();
    const double first = row.measure (tailOf (row, false));
    const double second = row.measure (tailOf (row, true));
    // Recorded before the checks, so the figures are also kept for rows that pass.
    RecordProperty ("first", std::to_string (first)); // the figures, in the XML report
    RecordProperty ("second", std::to_string (second));

    // The PREDELAY row takes this path: going from 10 to 60 ms must move the onset by 0.05 * 48000
    // = 2400 samples, give or take 2. The early return keeps its placeholder ratio of 0.0 from
    // being checked.
    if (!std::isnan (row.difference))
    {
        EXPECT_NEAR (second - first, row.difference, 2.0) << "first " << first << ", second " << second;
        return;
    }

    if (row.minRatio >= 1.0)
        EXPECT_GE (second, row.minRatio * first) << "first " << first << ", second " << second;
    else
        EXPECT_LE (second, row.minRatio * first) << "first " << first << ", second " << second;

    EXPECT_LE (second, row.secondAtMost);
}

// Rows are filled in field order, so the trailing numbers are ratio, cap and difference. Each set
// function changes one control between the two runs; whatever else it sets must be the same in
// both.
INSTANTIATE_TEST_SUITE_P (
    Engine, ControlDirections,
    ::testing::Values (
        ControlDirection{"HIGHCUT down: less above 4 kHz", noiseBurst,
                         [] (EngineSettings& s, bool second) { s.highCutHz = second ? 2000.0f : 14000.0f; },
                         [] (const std::vector<float>& tail)
                         { return 1.0 - bandShare (slice (tail, 0.2, 0.17), 0.0, 4000.0); },
                         0.2},
        ControlDirection{"LOWCUT up: less below 200 Hz", noiseBurst,
                         [] (EngineSettings& s, bool second) { s.lowCutHz = second ? 500.0f : 20.0f; },
                         [] (const std::vector<float>& tail)
                         { return bandShare (slice (tail, 0.2, 0.17), 0.0, 200.0); },
                         0.2},
        ControlDirection{"DECAY up: a longer tail", noiseBurst,
                         [] (EngineSettings& s, bool second) { s.decay = second ? 0.9f : 0.5f; },
                         [] (const std::vector<float>& tail)
                         { return energy (slice (tail, 0.3, 0.2)) / energy (slice (tail, 0.0, 0.1)); },
                         10.0},
        ControlDirection{"SIZE up: later first echoes", impulse,
                         [] (EngineSettings& s, bool second) { s.size = second ? 3.0f : 1.0f; }, onsetSample,
                         2.5},
        ControlDirection{"PREDELAY: the onset moves by the delay", impulse,
                         [] (EngineSettings& s, bool second) { s.preDelayMs = second ? 60.0f : 10.0f; },
                         onsetSample, 0.0, HUGE_VAL, 0.05 * sampleRate},
        ControlDirection{"SHIMMER_MIX at +12 semitones: energy at twice the tone", toneBurst,
                         [] (EngineSettings& s, bool second)
                         {
                             // Twelve semitones double the frequency, so the shifted tone lies at
                             // 880 Hz, inside the measured band of 836 to 924 Hz.
                             s.shimmerPitchSemitones = 12.0f;
                             s.shimmerMix = second ? 0.8f : 0.0f;
                         },
                         [] (const std::vector<float>& tail)
                         { return bandShare (slice (tail, 0.0, 0.3), 1.9 * toneHz, 2.1 * toneHz); },
                         10.0},
        ControlDirection{"SHIMMER_PITCH -12 to +12: energy moves to twice the tone", toneBurst,
                         [] (EngineSettings& s, bool second)
                         {
                             // The mix is the same in both runs and only the pitch differs: the
                             // first shifts 440 Hz down to 220, outside the measured band, the
                             // second up to 880.
                             s.shimmerMix = 0.8f;
                             s.shimmerPitchSemitones = second ? 12.0f : -12.0f;
                         },
                         [] (const std::vector<float>& tail)
                         { return bandShare (slice (tail, 0.0, 0.3), 1.9 * toneHz, 2.1 * toneHz); },
                         10.0},
        ControlDirection{"REVERSE on: the tail plays the input backwards", chirp,
                         [] (EngineSettings& s, bool second)
                         {
                             // Held equal in both runs. Without diffusion or feedback less smears
                             // the chirp, so its direction in time stays recognisable.
                             s.size = 0.2f;
                             s.diffusion = 0.0f;
                             s.feedback = 0.0f;
                             s.reverse = second;
                         },
                         reversedLikeness, 4.0},
        ControlDirection{"MOD up: a sine's tail spreads", toneBurst,
                         [] (EngineSettings& s, bool second) { s.modDepthMs = second ? 5.0f : 0.0f; },
                         [] (const std::vector<float>& tail)
                         { return 1.0 - bandShare (slice (tail, 0.0, 0.3), toneHz - 20.0, toneHz + 20.0); },
                         2.0},
        ControlDirection{"WARP up: a sine's tail spreads", toneBurst,
                         [] (EngineSettings& s, bool second) { s.warp = second ? 1.0f : 0.0f; },
                         [] (const std::vector<float>& tail)
                         { return 1.0 - bandShare (slice (tail, 0.0, 0.3), toneHz - 20.0, toneHz + 20.0); },
                         3.0},
        ControlDirection{
            "DIFFUSION up: denser echoes", impulse,
            [] (EngineSettings& s, bool second) { s.diffusion = second ? 1.0f : 0.0f; },
            [] (const std::vector<float>& tail) { return echoDensity (slice (tail, 0.05, 0.1)); }, 3.0},
        ControlDirection{"FEEDBACK 0: nothing recirculates", impulse,
                         [] (EngineSettings& s, bool second)
                         {
                             s.diffusion = 0.0f; // no all-pass ringing to outlast one pass
                             // The second run must keep at most a millionth of the first's late
                             // energy and also stay below 1.0e-12 outright, so a loud first run
                             // cannot hide a small remainder.
                             s.feedback = second ? 0.0f : 0.8f;
                         },
                         [] (const std::vector<float>& tail) { return energy (slice (tail, 0.3, 0.2)); },
                         1.0e-6, 1.0e-12}));
} // namespace
