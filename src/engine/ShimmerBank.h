// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>

#include "DelayMemory.h"
#include "DspHelpers.h"
#include "FastSine.h"
#include "PhaseSkip.h"

/** Output band of a shimmer head for an interval: up-shifts get a brighter
    band (low-pass 3200 to 5000 Hz, DC blocker 55 to 100 Hz, gain 1.15),
    down-shifts a darker one (3200 down to 1350 Hz, 55 down to 24 Hz, 1.18).
*/
struct ShimmerBand
{
    float gain, lowpassCoeff, dcPole;
};

ShimmerBand shimmerBandFor (float semitones, float sampleRate) noexcept;

/** Per-sample phase change of a head: the delay changes by (1 - ratio)
    samples per sample, so the read pointer runs at ratio times the write
    speed; 0 for a window of one sample or less.
*/
float shimmerPhaseIncrement (float driftCents, float semitones, float window) noexcept;

/** Its two halves, for one head or eight lanes: the octaves of the ratio
    (ratio = 2 ^ octaves), and the phase change for a ratio.
*/
template <typename Value>
forcedinline Value shimmerOctaves (const Value& driftCents, const Value& semitones) noexcept
{
    return (0.01f * driftCents + semitones) / 12.0f;
}

template <typename Value>
forcedinline Value shimmerIncrementForRatio (const Value& ratio, const Value& window) noexcept
{
    return select (window > 1.0f, (1.0f - ratio) / window, Value (0.0f));
}

/** The eight pitch-transposing heads of the shimmer section, head i serving
    FDN line i. Each is a delay line read by two taps half a period apart
    whose delays sweep at (1 - ratio) samples per sample, crossfaded by sine
    windows that are silent where a tap's delay jumps; a slow random drift of
    a few cents keeps the heads from locking, and a pitch-dependent DC blocker
    and double low-pass band-limit the result. Every per-head value is stored
    column-wise, so one call handles the eight lines of a channel as eight
    lanes; the memory holds a row per head and channel.
*/
class ShimmerBank
{
public:
    static constexpr int numHeads = 8;

    /** Prepares every head: the rate (8000 Hz or below means 44.1 kHz), and
        per head its start phase (0..1), crossfade window in ms and noise seed
        (eight values each). Clears the filters and sizes the 350 ms memories
        for numChannels channels. Allocates: call from prepareToPlay only.
    */
    void prepare (double sampleRate, int numChannels, const float* initialPhases, const float* windowsMs,
                  const uint32_t* seeds);

    /** Sets one head's interval in semitones (including its detune); its
        coefficients follow only when it moves by more than 1e-4. Audio thread.
    */
    void setSemitones (int head, float value) noexcept;

    /** Lane i: head i's transposed, band-limited answer to lane i of in on a
        channel (or, in sixteen lanes, on a channel pair from an even channel,
        lane 8 + i the odd one's), after writing in into the heads' memory.
        Channels without memory pass through. Audio thread; no allocation.
    */
    template <typename LanesType>
    forcedinline LanesType process (int channel, const LanesType& in) noexcept;

    /** Once per sample after all channels: write position, drifts, phases. */
    template <typename LanesType = Lanes>
    forcedinline void advance() noexcept
    {
        memory.advance();

        // The drifts move on every 64th write position, the wrap to 0 included.
        if (memory.getWritePosition() % 64 == 0)
            updateDrifts<LanesType>();

        stepped (LanesType::load (phase), LanesType::load (phaseIncrement)).store (phase);
    }

    /** numSamples calls of advance(): the heads move on as if they had run. */
    template <typename LanesType = Lanes>
    void skip (int numSamples) noexcept
    {
        using L = LanesType;
        // The increments move with the drifts: each step takes them as they are.
        const auto step = [this] (const L& phases) { return stepped (phases, L::load (phaseIncrement)); };

        while (numSamples > 0)
        {
            // Up to the step whose write position takes the drifts on (a multiple of 64, or the wrap to 0).
            const int position = memory.getWritePosition();
            const int untilDrifts =
                std::max (1, std::min (64 - position % 64, memory.getLength() - position));
            const int plain = std::min (numSamples, untilDrifts - 1);
            skipPhases (L::load (phase), L::load (phaseIncrement), 0.0f, 1.0f, plain, step).store (phase);
            memory.skip (plain);
            numSamples -= plain;

            if (numSamples > 0)
            {
                advance<L>();
                --numSamples;
            }
        }
    }

    /** The largest magnitude the last numSamples samples wrote into any head's memory. */
    float peakOfLatestWrites (int numSamples) const noexcept
    {
        return memory.peakOfLatestFrames (numSamples);
    }

    /** Output gain of a head's current band (1.15 up, 1.18 down). */
    float getGain (int head) const noexcept { return gain[head]; }

    /** Coefficient of a head's two output low-passes. */
    float getLowpassCoeff (int head) const noexcept { return lowpassCoeff[head]; }

    /** Pole of a head's output DC blocker. */
    float getDcPole (int head) const noexcept { return dcPole[head]; }

private:
    static constexpr int numFilterSlots = 4;

    /** One sample's step of the phases, wrapped into [0, 1) either way (the increments fall for up-shifts).
     */
    template <typename LanesType>
    static forcedinline LanesType stepped (const LanesType& phases, const LanesType& increments) noexcept
    {
        const auto moved = phases + increments;
        return select (moved < 0.0f, moved + 1.0f, wrapUnit (moved));
    }

    /** Where a channel's (or channel pair's) taps read: lane by lane, the
        newest sample's place in the memory, counted from the first row of
        the pair the channel belongs to (which both channels of a pair share
        when they run one after the other).
    */
    template <typename LanesType>
    struct TapReads
    {
        using Ints = decltype (truncateToInts (LanesType{}));
        const float* firstRow;
        Ints newestSamples;
    };

    template <typename LanesType>
    forcedinline TapReads<LanesType> tapReadsOf (int channel) const noexcept
    {
        using Ints = typename TapReads<LanesType>::Ints;
        const int even = channel & ~1;
        const auto rows = Ints::load (rowOffsets + (channel - even) * numHeads);
        return {memory.frame (even * numHeads, 0), rows + memory.getWritePosition()};
    }

    /** A four-point cubic read, lane by lane, delays (0 .. one window)
        behind the newest sample. The sample at or before the read point lies
        ceil (delay) samples back and the read point ceil (delay) - delay after
        it: the same sample and fraction as splitting the delay into whole
        samples and a rest, in fewer steps. A lane's four points lie side by
        side in its head's row.
    */
    template <typename LanesType>
    forcedinline LanesType readTap (const TapReads<LanesType>& reads, const LanesType& delays) const noexcept
    {
        using L = LanesType;
        const L samplesBack = roundUp (delays);
        const L fraction = samplesBack - delays;
        const auto wholeSamplesBack = truncateToInts (samplesBack);
        auto samples = reads.newestSamples - wholeSamplesBack;

        // Reads from before the start of the memory wrap round to its end.
        samples = samples + select (memory.getWritePosition() < wholeSamplesBack, memory.getLength(), 0);
        L points[4];
        L::gatherRunsOfFour (reads.firstRow - 1, samples, points);
        return cubicInterpolation (points[0], points[1], points[2], points[3], fraction);
    }

    /** The taps' crossfade windows, constant power and half a period apart:
        sin (pi t) and sin (pi u) = |cos (pi t)|. An odd channel's phase runs a
        quarter period after the even one's, so its windows are the even
        channel's sine and cosine turned by an eighth of a turn. Lane by lane
        for a channel, or a channel pair from an even channel.
    */
    template <typename LanesType>
    forcedinline SineAndCosine<LanesType> tapWindows (int channel, const LanesType& t) const noexcept
    {
        using Eight = typename LanesType::Eight;
        const bool oddAlone = LanesType::numChannels == 1 && (channel & 1) != 0;
        const Eight evenPhases = oddAlone ? wrapUnit (Eight::load (phase)) : t.channel (0);
        const auto even = crossfadeWindows (evenPhases);

        // Turned by an eighth of a turn: (sin + cos) / sqrt 2 and (cos - sin) / sqrt 2.
        // Past the middle of the period the cosine is negative, so the sum and
        // the difference of the even windows trade places.
        constexpr float halfSqrt2 = 0.707106781f;
        const Eight sum = (even.sine + even.cosine) * halfSqrt2;
        const Eight difference = absolute ((even.cosine - even.sine) * halfSqrt2);
        const auto pastMiddle = evenPhases > 0.5f;
        const Eight oddSine = select (pastMiddle, difference, sum);
        const Eight oddCosine = select (pastMiddle, sum, difference);

        if constexpr (LanesType::numChannels == 2)
            return {LanesType::fromChannels (even.sine, oddSine),
                    LanesType::fromChannels (even.cosine, oddCosine)};
        else
            return oddAlone ? SineAndCosine<LanesType>{oddSine, oddCosine} : even;
    }

    /** The four-point cubic (Catmull-Rom) between p1 (t = 0) and p2 (t = 1),
        the same polynomial with its coefficients built from shared
        differences: 15 steps instead of 19, rounded differently.
    */
    template <typename Value>
    static forcedinline Value cubicInterpolation (const Value& p0, const Value& p1, const Value& p2,
                                                  const Value& p3, const Value& t) noexcept
    {
        const Value c1 = 0.5f * (p2 - p0);
        const Value fall = p1 - p2;
        const Value c1AndFall = c1 + fall;
        const Value c3 = c1AndFall + fall + 0.5f * (p3 - p1);
        const Value minusC2 = c1AndFall + c3;
        return ((c3 * t - minusC2) * t + c1) * t + p1;
    }

    /** A channel's (or channel pair's) two taps at phases t and u, crossfaded
        by their windows, and the heads' output band.
    */
    template <typename LanesType>
    forcedinline LanesType tapsAndBand (int channel, const LanesType& t, const LanesType& u,
                                        const LanesType& sine, const LanesType& cosine) noexcept;

    void updateCoefficients (int head) noexcept;
    template <typename LanesType>
    void updateDrifts() noexcept;
    void updatePhaseIncrement (int head) noexcept;

    // Row 8 c + h holds head h's memory of channel c, so that the four
    // points of a tap's cubic lie side by side.
    DelayMemory<1> memory;
    alignas (64) int32_t rowOffsets[2 * numHeads]{}; // lane i: row i's samples from a pair's first row's
    int numChannels = 0;
    double sampleRate = 44100.0;

    alignas (32) float window[numHeads]{};
    alignas (32) float phase[numHeads]{};
    alignas (32) float phaseIncrement[numHeads]{};
    float semitones[numHeads]{12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.0f};
    uint32_t noiseState[numHeads]{};
    float driftCents[numHeads]{};
    alignas (32) float lowpassCoeff[numHeads]{};
    alignas (32) float dcPole[numHeads]{};
    alignas (32) float gain[numHeads]{};

    // Filter states per slot (channel & 3) and head.
    alignas (64) float lowpass1[numFilterSlots][numHeads]{};
    alignas (64) float lowpass2[numFilterSlots][numHeads]{};
    alignas (64) float dcPrevIn[numFilterSlots][numHeads]{};
    alignas (64) float dcOut[numFilterSlots][numHeads]{};
};

template <typename LanesType>
forcedinline LanesType ShimmerBank::process (int channel, const LanesType& in) noexcept
{
    using L = LanesType;

    if (channel + L::numChannels > numChannels)
        return in;

    // Written before reading, so a read delay of 0 returns the new sample.
    alignas (64) float written[L::size];
    in.store (written);
    memory.writeAcrossRows (channel * numHeads, written, L::size);

    // Odd channels run a quarter period later, so left and right crossfade at
    // different points (even ones add nothing: the phase is never -0). A
    // pair is from an even channel.
    const auto phases = L::Eight::load (phase);
    const auto oddPhases = phases + 0.25f;
    L shifted;

    if constexpr (L::numChannels == 2)
        shifted = L::fromChannels (phases, oddPhases);
    else
        shifted = (channel & 1) != 0 ? oddPhases : phases;
    const L t = wrapUnit (shifted);
    const L half = t + 0.5f;
    const L u = wrapUnit (half);

    const auto windows = tapWindows (channel, t);

    // Channel by channel where each has registers of its own: fewer values live at a time.
    if constexpr (L::channelsApart)
    {
        const auto even = tapsAndBand (channel, t.channel (0), u.channel (0), windows.sine.channel (0),
                                       windows.cosine.channel (0));
        const auto odd = tapsAndBand (channel + 1, t.channel (1), u.channel (1), windows.sine.channel (1),
                                      windows.cosine.channel (1));
        return L::fromChannels (even, odd);
    }
    else
    {
        return tapsAndBand (channel, t, u, windows.sine, windows.cosine);
    }
}

template <typename LanesType>
forcedinline LanesType ShimmerBank::tapsAndBand (int channel, const LanesType& t, const LanesType& u,
                                                 const LanesType& sine, const LanesType& cosine) noexcept
{
    using L = LanesType;
    const L windowLength = L::loadRepeated (window);
    const auto reads = tapReadsOf<L> (channel);
    const L tapT = readTap (reads, t * windowLength);
    const L tapU = readTap (reads, u * windowLength);
    const L s = tapT * sine + tapU * cosine;

    // DC blocker and two low-passes, states per slot channel & 3.
    const int j = channel & (numFilterSlots - 1);
    const L y = (s + L::load (dcOut[j]) - L::load (dcPrevIn[j])) * L::loadRepeated (dcPole);
    s.store (dcPrevIn[j]);
    y.store (dcOut[j]);

    const L coefficient = L::loadRepeated (lowpassCoeff);
    auto lowpassFirst = L::load (lowpass1[j]);
    auto lowpassSecond = L::load (lowpass2[j]);
    lowpassFirst = lowpassFirst + (y - lowpassFirst) * coefficient;
    lowpassSecond = lowpassSecond + (lowpassFirst - lowpassSecond) * coefficient;
    lowpassFirst.store (lowpass1[j]);
    lowpassSecond.store (lowpass2[j]);
    return lowpassSecond * L::loadRepeated (gain);
}

template <typename LanesType>
void ShimmerBank::updateDrifts() noexcept
{
    using L = LanesType;

    // The walks of all heads side by side; std::clamp's choices are the minimum and maximum's.
    const auto step = xorshiftNoiseOf<L> (noiseState);
    const auto walked = 0.995f * L::load (driftCents) + 0.45f * step;
    const auto drifts = maximum (minimum (walked, L (8.0f)), L (-8.0f));
    drifts.store (driftCents);

    // Each head's phase increment (shimmerPhaseIncrement), all but the power side by side.
    alignas (32) float ratios[numHeads];
    shimmerOctaves (drifts, L::load (semitones)).store (ratios);

    for (auto& ratio : ratios)
        ratio = std::pow (2.0f, ratio);

    shimmerIncrementForRatio (L::load (ratios), L::load (window)).store (phaseIncrement);
}
