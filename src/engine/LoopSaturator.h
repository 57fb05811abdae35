// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "DspHelpers.h"
#include "Lanes.h"

/** The drive stage inside the tank: every recirculating sample of FDN line i
    passes saturator cell i before it is written back. Each cell is a soft
    saturator v / sqrt (1 + v^2) with first-order anti-derivative
    anti-aliasing, preceded by a high-frequency emphasis and a small
    asymmetry, followed by a DC blocker, a 95 Hz body blend, a tone low-pass
    and a final soft clip. A shared envelope lowers gain and tone on loud
    passages like a sagging power rail.

    The eight cells are stored column-wise (one array entry per cell) so that
    one sample of all eight lines runs as vector code.
*/
class LoopSaturator
{
public:
    static constexpr int numCells = 8;

    /** The gains and amounts that the drive amount sets. */
    struct DriveLaw
    {
        float preGain = 1.0f;
        float postGain = 1.0f;
        float emphasis = 0.0f;
        float body = 0.0f;
        float sagAmount = 0.0f;
        float loopGainFactor = 0.0f;
    };

    /** Evaluates the drive law for a drive amount a (FEEDBACK, 0 .. 1.2). Pure; any thread. */
    static DriveLaw evaluateDriveLaw (float a) noexcept;

    /** The drive law above a = 0.5, where it has no power law: for one amount,
        or eight side by side. Pure; any thread.
    */
    template <typename Value>
    struct DrivenLaw
    {
        Value preGain, postGain, emphasis, body, sagAmount, loopGainFactor;
    };

    template <typename Value>
    static forcedinline DrivenLaw<Value> drivenLaw (const Value& a) noexcept
    {
        // postGain keeps the small-signal level in check as preGain rises.
        const auto headroom = [] (const Value& preGain)
        { return squareRoot (1.0f + (0.38f * preGain) * (0.38f * preGain)) / preGain; };

        // Up to a = 1 ...
        const Value t = 2.0f * (a - 0.5f);
        const Value preGain = 1.0f + 1.4f * t;
        const DrivenLaw<Value> lower{preGain,   headroom (preGain) * 1.04f * t + (1.0f - t),
                                     0.38f * t, 0.22f * t,
                                     0.45f * t, 1.0f + 0.035f * t};

        // ... and beyond.
        const Value u = 5.0f * (a - 1.0f);
        const Value hotPreGain = 2.4f + 2.2f * u;
        const DrivenLaw<Value> upper{hotPreGain,        headroom (hotPreGain) * (1.04f + 0.14f * u),
                                     0.38f + 0.17f * u, 0.22f + 0.26f * u,
                                     0.45f + 1.15f * u, 1.035f + 0.265f * u};

        const auto low = a <= 1.0f;
        return {select (low, lower.preGain, upper.preGain),
                select (low, lower.postGain, upper.postGain),
                select (low, lower.emphasis, upper.emphasis),
                select (low, lower.body, upper.body),
                select (low, lower.sagAmount, upper.sagAmount),
                select (low, lower.loopGainFactor, upper.loopGainFactor)};
    }

    /** Anti-aliased v / sqrt (1 + v^2): the difference quotient of its
        anti-derivative sqrt (1 + v^2) between the previous and this input,
        written as (v + p) / (r + rp) so equal inputs need no special case.
        Updates the previous input and root. For one value or eight lanes.
    */
    template <typename Value>
    static forcedinline Value antiAliasedSaturate (const Value& v, Value& previousIn,
                                                   Value& previousRoot) noexcept
    {
        const Value root = squareRoot (v * v + 1.0f);
        const Value y = (v + previousIn) / (root + previousRoot);
        previousIn = v;
        previousRoot = root;
        return y;
    }

    /** Sets the rate (a rate of 1000 Hz or below means 44.1 kHz), the
        coefficients and seeds, and clears every cell. Allocates nothing.
    */
    void prepare (double sampleRate) noexcept;

    /** Sets the drive target (FEEDBACK, clamped to 0 .. 1.2); the drive glides
        there over 20 ms, or jumps when immediately is set. Audio thread, once per block.
    */
    void setDrive (float amount, bool immediately) noexcept;

    /** The most samples glideAhead runs at once. */
    static constexpr int maxStretch = 128;

    /** Runs the drive glide of the next numSamples ticks (at most maxStretch)
        now, evaluating the drive law of their samples eight at a time; those
        ticks then take their laws from here. Audio thread.
    */
    template <typename LanesType>
    void glideAhead (int numSamples) noexcept;

    /** What a tick changed of what sampleConstants gives. */
    struct Changes
    {
        bool law = false;   // the drive glided
        bool walks = false; // the random walks and the sag moved on
    };

    /** Once per sample before the channels: drive glide, and every 16th sample
        the cells' random walks and the shared sag envelope.
    */
    forcedinline Changes tick() noexcept
    {
        if (aheadNext >= aheadCount && driveGlides())
        {
            glideDrive();
            return tickAfterLaw (true);
        }

        return tickAhead();
    }

    /** tick() for the samples of a stretch that glideAhead ran for: it took
        the glide to the stretch's end or to the target, so no tick of the
        stretch needs to look at it.
    */
    forcedinline Changes tickAhead() noexcept
    {
        const bool glided = aheadNext < aheadCount;

        if (glided)
            law = lawAhead (aheadNext++);

        return tickAfterLaw (glided);
    }

    /** What every cell reads for one sample, the same for all channels: the
        drive law's amounts, the coefficients and the sag.
    */
    template <typename LanesType>
    struct SampleConstants
    {
        LanesType emphasisCoeff, emphasis, preGain, attackCoeff, sagBase, postGain, sagGain, darkeningGain,
            body, dcPole, bodyCoeff, toneCoeff, release;
    };

    /** The constants of this sample, for every channel's process. */
    template <typename LanesType>
    forcedinline SampleConstants<LanesType> sampleConstants() const noexcept
    {
        using L = LanesType;
        SampleConstants<L> k;
        k.emphasisCoeff = L (emphasisCoeff);
        k.attackCoeff = L (attackCoeff);
        k.dcPole = L (dcPole);
        k.bodyCoeff = L (bodyCoeff);
        k.toneCoeff = L (toneCoeff);
        updateSampleConstants (k, {true, true});
        return k;
    }

    /** Brings the constants of the last sample up to this one's, after a tick that made the given changes. */
    template <typename LanesType>
    forcedinline void updateSampleConstants (SampleConstants<LanesType>& k, Changes changes) const noexcept
    {
        using L = LanesType;

        if (changes.law)
        {
            k.emphasis = L (law.emphasis);
            k.preGain = L (law.preGain);
            k.postGain = L (law.postGain);
            k.sagGain = L (2.8f * law.sagAmount);
            k.darkeningGain = L (0.55f * law.sagAmount);
            k.body = L (law.body);
        }

        if (changes.walks)
        {
            k.sagBase = L (0.7f * sagEnvelope);
            k.release = releaseCoeff * L::loadRepeated (releaseScale);
        }
    }

    /** One sample of every line's recirculating signal on a channel (lane i
        through cell i; the states are per parity, channel & 1), or on a
        channel pair from an even channel in sixteen lanes, with this
        sample's constants. Audio thread; no allocation.
    */
    template <typename LanesType>
    forcedinline LanesType process (int channel, const LanesType& in,
                                    const SampleConstants<LanesType>& k) noexcept
    {
        return sagAndTone (channel, saturate (channel, in, k), k);
    }

    /** process in two halves, which a caller may run for different samples
        (each half's states are its own), as long as each runs sample by
        sample with that sample's constants: the emphasis, the gain, the
        asymmetry and the anti-aliased saturator ...
    */
    template <typename LanesType>
    forcedinline LanesType saturate (int channel, const LanesType& in,
                                     const SampleConstants<LanesType>& k) noexcept;

    /** ... and, from the saturated signal, the envelope and the rail sag, the
        DC blocker, the body, the tone and the final soft clip.
    */
    template <typename LanesType>
    forcedinline LanesType sagAndTone (int channel, const LanesType& saturated,
                                       const SampleConstants<LanesType>& k) noexcept;

    /** numSamples ticks: the drive glide and the random walks move on as if the cells had run. */
    template <typename LanesType = Lanes>
    void skip (int numSamples) noexcept
    {
        // Tick by tick while the drive glides; at rest only the walks move, every 16th tick.
        for (; numSamples > 0 && (aheadNext < aheadCount || driveGlides()); --numSamples)
            tick();

        // The cells' envelopes hold still meanwhile, and so does their sum.
        const int walkUpdates = (tickCount + numSamples) / 16;
        const float sumOfEnvelopes = envelopeSum();
        tickCount = (tickCount + numSamples) & 15;

        for (int i = 0; i < walkUpdates; ++i)
            stepWalks<LanesType> (sumOfEnvelopes);
    }

    /** The drive amount now. */
    float getDrive() const noexcept { return drive; }

    /** Whether the drive still moves: it is off its target, and not so close
        that a step rounds to no change (from there it would never move again).
    */
    bool driveGlides() const noexcept { return steppedDrive() != drive; }

    /** Factor by which the drive scales the tank's loop gain (0 .. 1.3). */
    float getLoopGainFactor() const noexcept { return law.loopGainFactor; }

    /** Slow mean of the cells' envelopes (the rail sag level). */
    float getSagEnvelope() const noexcept { return sagEnvelope; }

private:
    /** The states of the eight cells per channel parity, parity p's cell i
        at [p][i], so that a channel pair's are one run of sixteen.
    */
    struct CellStates
    {
        alignas (64) float emphasisLp[2][numCells];
        alignas (64) float adaaPrevIn[2][numCells];
        alignas (64) float adaaPrevRoot[2][numCells];
        alignas (64) float dcPrevIn[2][numCells];
        alignas (64) float dcOut[2][numCells];
        alignas (64) float bodyLp[2][numCells];
        alignas (64) float toneLp[2][numCells];
        alignas (64) float envelope[2][numCells];
    };

    /** Soft knee above 0.85 that never reaches 0.995. The loop rarely
        reaches the knee, but a test whether any lane did comes at the end of
        the drive's whole chain, and the processor retires nothing after a
        branch before it is resolved: the division costs less. Where a pair's
        channels have registers of their own (the AVX2 and generic builds),
        every step of the knee is an instruction per register: there the
        test costs less.
    */
    template <typename LanesType>
    static forcedinline LanesType softClip (const LanesType& o) noexcept
    {
        const auto magnitude = absolute (o);

        if constexpr (LanesType::channelsApart)
            if (!anyLaneAbove (magnitude, 0.85f))
                return o;

        const auto q = maximum (magnitude - 0.85f, LanesType (0.0f));
        const auto knee = 0.85f + 0.145f * q / (q + 0.145f);
        return select (magnitude > 0.85f, select (o >= 0.0f, knee, -knee), o);
    }

    /** The rest of a tick, after the drive law moved on or not: the
        asymmetry, and every 16th tick the walks and the sag.
    */
    forcedinline Changes tickAfterLaw (bool lawChanged) noexcept
    {
        Changes changes;
        changes.law = lawChanged;

        if (lawChanged && (law.emphasis > asymmetryThreshold) != asymmetric)
            updateAsymmetry();

        // Counting modulo 16 keeps the same update points without ever overflowing.
        tickCount = (tickCount + 1) & 15;

        if (tickCount == 0)
        {
            updateWalks (envelopeSum());
            changes.walks = true;
        }

        return changes;
    }

    /** One step of the 20 ms drive glide, without the law. */
    forcedinline void stepDrive() noexcept { drive = steppedDrive(); }

    /** The drive a step of the glide on: within 1e-6 of its target, the target. */
    forcedinline float steppedDrive() const noexcept
    {
        return std::abs (driveTarget - drive) > 1.0e-6f ? onePoleGlideStep (drive, driveTarget, driveCoeff)
                                                        : driveTarget;
    }

    /** One step of the drive glide, and the drive law for the new amount. */
    void glideDrive() noexcept;

    DriveLaw lawAhead (int i) const noexcept
    {
        return {ahead.preGain[i], ahead.postGain[i],  ahead.emphasis[i],
                ahead.body[i],    ahead.sagAmount[i], ahead.loopGainFactor[i]};
    }

    /** The cells' envelopes, summed over the cells with both parities averaged. */
    float envelopeSum() const noexcept;

    /** One step of the cells' random walks and of the sag envelope towards
        the envelopes' mean: stepWalks in the generic build, out of line, so
        that the sample loop of every build calls the same code.
    */
    void updateWalks (float sumOfEnvelopes) noexcept;

    /** The emphasis above which the cells bend asymmetrically. */
    static constexpr float asymmetryThreshold = 1.0e-4f;

    /** The cells' asymmetry for the law and walks now. */
    void updateAsymmetry() noexcept;

    /** updateWalks and updateAsymmetry in the lanes of one build (a rest
        runs them in its own build).
    */
    template <typename LanesType>
    void stepWalks (float sumOfEnvelopes) noexcept
    {
        using L = LanesType;
        const auto step = xorshiftNoiseOf<L> (noiseState);

        const auto walked = clampLanes (0.9995f * L::load (walk) + 0.0005f * step, L (-0.025f), L (0.025f));
        walked.store (walk);
        (1.0f + 3.2f * walked).store (releaseScale);

        sagEnvelope = 0.96f * sagEnvelope + 0.04f * (sumOfEnvelopes * 0.125f);
        storeAsymmetry<L>();
    }

    template <typename LanesType>
    void storeAsymmetry() noexcept
    {
        asymmetric = law.emphasis > asymmetryThreshold;
        (asymmetric ? LanesType::load (bias) + LanesType::load (walk) : LanesType (0.0f)).store (asymmetry);
    }

    double sampleRate = 44100.0;

    // Coefficients, the same for every cell.
    float emphasisCoeff = 0.0f;
    float bodyCoeff = 0.0f;
    float toneCoeff = 0.0f;
    float dcPole = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;

    // Per-cell asymmetry and its slow random walk.
    alignas (32) float bias[numCells]{};
    alignas (32) float walk[numCells]{};
    alignas (32) float releaseScale[numCells]{};
    uint32_t noiseState[numCells]{};

    // Signal-dependent asymmetry for even harmonics, only while the emphasis
    // is on: bias plus walk, or 0. Kept here, not among the sample constants,
    // as it changes only with the walks and when the emphasis turns on or off.
    alignas (32) float asymmetry[numCells]{};
    bool asymmetric = false;

    CellStates states{};

    DriveLaw law;

    // The laws of the samples glideAhead ran, and the next one a tick takes.
    struct LawsAhead
    {
        alignas (32) float preGain[maxStretch + 8], postGain[maxStretch + 8], emphasis[maxStretch + 8],
            body[maxStretch + 8], sagAmount[maxStretch + 8], loopGainFactor[maxStretch + 8];
    };
    LawsAhead ahead;
    int aheadCount = 0;
    int aheadNext = 0;

    float sagEnvelope = 0.0f;
    float driveTarget = 0.0f;
    float drive = 0.0f;
    float driveCoeff = 0.0f;
    int tickCount = 0;
};

template <typename LanesType>
void LoopSaturator::glideAhead (int numSamples) noexcept
{
    using L = LanesType;
    aheadNext = 0;
    aheadCount = 0;

    // The drive, sample by sample, while it glides; the group of eight that
    // holds the last sample is filled up with its drive. A drive that stands
    // still runs no glide at all.
    alignas (32) float drives[maxStretch + L::size];
    const int numGliding = driveGlides() ? std::min (numSamples, maxStretch) : 0;

    while (aheadCount < numGliding && drive != driveTarget)
    {
        stepDrive();
        drives[aheadCount++] = drive;
    }

    for (int i = aheadCount; i % L::size != 0; ++i)
        drives[i] = drive;

    for (int i = 0; i < aheadCount; i += L::size)
    {
        const L amounts = L::load (drives + i);

        // At 0.5 and below the law takes a power: sample by sample.
        if (!allLanes (amounts > 0.5f))
        {
            for (int j = i; j < i + L::size; ++j)
            {
                const auto one = evaluateDriveLaw (drives[j]);
                ahead.preGain[j] = one.preGain;
                ahead.postGain[j] = one.postGain;
                ahead.emphasis[j] = one.emphasis;
                ahead.body[j] = one.body;
                ahead.sagAmount[j] = one.sagAmount;
                ahead.loopGainFactor[j] = one.loopGainFactor;
            }

            continue;
        }

        const auto laws = drivenLaw (amounts);
        laws.preGain.store (ahead.preGain + i);
        laws.postGain.store (ahead.postGain + i);
        laws.emphasis.store (ahead.emphasis + i);
        laws.body.store (ahead.body + i);
        laws.sagAmount.store (ahead.sagAmount + i);
        laws.loopGainFactor.store (ahead.loopGainFactor + i);
    }
}

template <typename LanesType>
forcedinline LanesType LoopSaturator::saturate (int channel, const LanesType& in,
                                                const SampleConstants<LanesType>& k) noexcept
{
    using L = LanesType;
    const int parity = channel & 1;
    auto& s = states;

    // No audio reaches this bound; beyond it the squares below would
    // overflow and turn a huge input into NaN instead of a full-scale output.
    constexpr float maxInput = 1.0e15f;
    // (A minimum of a maximum: the same lanes as a clamp, NaN and -0 included, in two instructions.)
    const L x = minimum (maximum (in, L (-maxInput)), L (maxInput));

    // High-frequency emphasis, then the drive gain.
    auto emphasisLp = L::load (s.emphasisLp[parity]);
    emphasisLp = emphasisLp + (x - emphasisLp) * k.emphasisCoeff;
    emphasisLp.store (s.emphasisLp[parity]);
    L v = (x + k.emphasis * (x - emphasisLp)) * k.preGain;

    // The asymmetry: even harmonics.
    const L vSquared = v * v;
    v = v + L::loadRepeated (asymmetry) * vSquared / (vSquared + 1.0f);

    auto previousIn = L::load (s.adaaPrevIn[parity]);
    auto previousRoot = L::load (s.adaaPrevRoot[parity]);
    const L y = antiAliasedSaturate (v, previousIn, previousRoot);
    previousIn.store (s.adaaPrevIn[parity]);
    previousRoot.store (s.adaaPrevRoot[parity]);
    return y;
}

template <typename LanesType>
forcedinline LanesType LoopSaturator::sagAndTone (int channel, const LanesType& saturated,
                                                  const SampleConstants<LanesType>& k) noexcept
{
    using L = LanesType;
    const int parity = channel & 1;
    auto& s = states;

    // Peak envelope and rail sag.
    const L level = absolute (saturated);
    auto envelope = L::load (s.envelope[parity]);
    const L coefficient = select (level > envelope, k.attackCoeff, k.release);
    envelope = envelope + (level - envelope) * coefficient;
    envelope.store (s.envelope[parity]);

    // Below 0.48 in every lane the sag divides by exactly 1 (its gain is never negative): no division.
    const L sag = k.sagBase + 0.3f * envelope;
    const L scaled = saturated * k.postGain;
    const L z =
        anyLaneAbove (sag, 0.48f) ? scaled / (1.0f + k.sagGain * maximum (L (0.0f), sag - 0.48f)) : scaled;

    // DC blocker, body blend and a tone low-pass that darkens with the sag.
    auto dcOut = L::load (s.dcOut[parity]);
    dcOut = k.dcPole * dcOut + (z - L::load (s.dcPrevIn[parity]));
    dcOut.store (s.dcOut[parity]);
    z.store (s.dcPrevIn[parity]);

    auto bodyLp = L::load (s.bodyLp[parity]);
    bodyLp = bodyLp + (dcOut - bodyLp) * k.bodyCoeff;
    bodyLp.store (s.bodyLp[parity]);

    const L darkening = minimum (k.darkeningGain * sag, L (0.68f));
    auto toneLp = L::load (s.toneLp[parity]);
    toneLp = toneLp + (k.body * bodyLp + dcOut - toneLp) * (1.0f - darkening) * k.toneCoeff;
    toneLp.store (s.toneLp[parity]);

    return softClip (toneLp);
}
