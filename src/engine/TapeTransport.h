// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "DspHelpers.h"
#include "FastSine.h"
#include "PhaseSkip.h"

/** An unsteady tape transport: eight voices, one per tank line, each with a
    motor wow, a scrape flutter, an azimuth weave, a random drift and rare
    capstan drag events. Produces per-sample delay offsets in samples for the
    line reads and (smaller) the in-loop diffusers, separately for the two
    channel parities: flutter in quadrature and opposite weave widen the image.

    Voices are stored column-wise so the per-sample oscillator work vectorises.
*/
class TapeTransport
{
public:
    static constexpr int numVoices = 8;

    /** The largest line offset in ms that any WARP can give: flutter, drift,
        wow, drag and weave at their deepest (W = 1) and their shapes' peaks.
    */
    static constexpr float maxLineOffsetMs = 0.8f * 1.15f + 1.6f + 2.0f * 1.25f + 1.15f + 0.5f * 1.3f;

    /** Drag events per 65536 drift updates at a WARP amount w: none below about 0.4043, 23 at 1. */
    static forcedinline int dragThreshold (float w) noexcept
    {
        const float excess = w - 0.25f;
        return w > 0.25f ? (int)(excess * excess * 42.0f) : 0;
    }

    /** Sets the rate (1000 Hz or below means 44.1 kHz), the voice constants,
        and clears drifts, drags and offsets. Allocates nothing.
    */
    void prepare (double sampleRate) noexcept;

    /** Sets the WARP target (clamped to 0 .. 1); the amount glides there over
        30 ms, or jumps and runs one tick when immediately is set. Audio thread.
    */
    void setAmount (float value, bool immediately) noexcept;

    /** Once per sample after the channels; the offsets serve the next sample.
        The voices run as eight lanes of the given lane type.
    */
    template <typename LanesType = Lanes>
    forcedinline void tick() noexcept;

    /** numSamples ticks: the transport moves on as if it had run, its voices
        as eight lanes of the given lane type.
    */
    template <typename LanesType = Lanes>
    void skip (int numSamples) noexcept;

    /** Offsets in samples added to the eight FDN read delays of a channel parity. */
    const float* getLineOffsetSamples (int parity) const noexcept { return lineOffsetSamples[parity & 1]; }

    /** Offsets in samples added to the eight in-loop diffuser delays of a channel parity. */
    const float* getDiffuserOffsetSamples (int parity) const noexcept
    {
        return diffuserOffsetSamples[parity & 1];
    }

private:
    /** Depths in ms of each motion for an amount W: they grow with both W and
        W^2, gentle in the lower half, strong at the top. Eight floats, worked
        out as one value of eight lanes.
    */
    struct Depths
    {
        float flutter, drift, wow, drag, weave, diffuser, unused[2];
    };

    // Each depth is depthPerAmount W + depthPerSquare W^2, in the order of Depths.
    static constexpr float depthPerAmount[8]{0.18f, 0.35f, 0.38f, 0.0f, 0.14f, 0.055f, 0.0f, 0.0f};
    static constexpr float depthPerSquare[8]{0.62f, 1.25f, 1.62f, 1.15f, 0.36f, 0.045f, 0.0f, 0.0f};

    template <typename LanesType>
    static forcedinline Depths depthsFor (float w) noexcept
    {
        static_assert (sizeof (Depths) == sizeof (depthPerAmount));
        alignas (32) float values[8];
        (LanesType::load (depthPerSquare) * (w * w) + LanesType::load (depthPerAmount) * w).store (values);
        Depths result;
        std::memcpy (&result, values, sizeof (result));
        return result;
    }

    /** Ticks from one exact sine and cosine of the oscillators to the next: the
        drift update's period.
    */
    static constexpr int ticksPerBase = 16;

    /** One oscillator of every voice. Its phases move as floats, one rounded
        step per tick, but are worked out only every 16th tick, which takes
        their sine and cosine (the base). The ticks in between turn the base on
        by their count of steps (angle addition with a table of the steps'
        sines and cosines): far cheaper, and within a few millionths of the
        sines of the phases.
    */
    struct Oscillators
    {
        // The step tables first: a tick's row is then its count of rows from the start.
        alignas (32) float stepCosine[ticksPerBase][numVoices]{}; // cos (k increments)
        alignas (32) float stepSine[ticksPerBase][numVoices]{};   // sin (k increments)
        alignas (32) float phase[numVoices]{};                    // at the base
        alignas (32) float increment[numVoices]{};
        alignas (32) float baseSine[numVoices]{};
        alignas (32) float baseCosine[numVoices]{};

        /** Fills the step tables from the increments and takes the base at the phases. */
        void prepare() noexcept;

        /** One tick's step of phases: each subtracts 2 pi when it reaches 2 pi. */
        template <typename LanesType>
        static forcedinline LanesType stepped (const LanesType& phases, const LanesType& increments) noexcept
        {
            constexpr float twoPi = juce::MathConstants<float>::twoPi;
            const auto moved = phases + increments;
            return select (moved >= twoPi, moved - twoPi, moved);
        }

        /** The phases 16 ticks on, step by step. Where no lane can reach 2 pi
            within the steps (one more step, less a margin that covers their
            roundings, stays below it), a step is the plain addition.
        */
        template <typename LanesType>
        static forcedinline LanesType phasesAtNextBase (LanesType phases,
                                                        const LanesType& increments) noexcept
        {
            constexpr float twoPi = juce::MathConstants<float>::twoPi;
            constexpr float belowWrap = twoPi - 16.0f * std::numeric_limits<float>::epsilon() * twoPi;

            if (allLanes (phases + increments * (float)(ticksPerBase + 1) < belowWrap))
                for (int step = 0; step < ticksPerBase; ++step)
                    phases = phases + increments;
            else
                for (int step = 0; step < ticksPerBase; ++step)
                    phases = stepped (phases, increments);

            return phases;
        }

        /** The phases at the next base, and the base there. */
        template <typename LanesType>
        forcedinline void moveBase() noexcept
        {
            phasesAtNextBase (LanesType::load (phase), LanesType::load (increment)).store (phase);
            takeBase<LanesType>();
        }

        template <typename LanesType>
        forcedinline void takeBase() noexcept
        {
            const auto angle = fastSinCos (LanesType::load (phase));
            angle.sine.store (baseSine);
            angle.cosine.store (baseCosine);
        }

        /** Sine and cosine of the phases, steps ticks after the base. */
        template <typename LanesType>
        forcedinline SineAndCosine<LanesType> angle (int steps) const noexcept
        {
            using L = LanesType;
            const auto s = L::load (baseSine), c = L::load (baseCosine);
            const auto stepC = L::load (stepCosine[steps]), stepS = L::load (stepSine[steps]);
            return {s * stepC + c * stepS, c * stepC - s * stepS};
        }

        /** Moves the phases on by numBases bases and takes the last base there. */
        template <typename LanesType>
        void skipBases (int numBases) noexcept;
    };

    /** One tick's step of the amount toward its target. */
    forcedinline void glideAmount() noexcept
    {
        amount = std::abs (amountTarget - amount) > 1.0e-5f
                     ? onePoleGlideStep (amount, amountTarget, amountCoeff)
                     : amountTarget;
    }

    /** Smooths the amount; false (and all offsets 0) while the tape is off. */
    forcedinline bool updateAmount() noexcept
    {
        const float before = amount;
        glideAmount();

        if (amount > 5.0e-4f)
            return true;

        // Tape off: no offsets, and every oscillator, drift and drag waits
        // where it is. The step that turns it off clears the offsets (so off,
        // they are always 0).
        if (before > 5.0e-4f)
            clearOffsets();

        return false;
    }

    /** A tick's updateAmount, with the depths for a new amount. While the
        amount and its target are on, the glide stays between them, so the
        tape stays on. Once a step leaves the amount as it was (at its target,
        or where the glide's steps round to nothing), every step does until
        the target moves: the tick then only asks whether the tape is on.
    */
    template <typename LanesType>
    forcedinline bool stepAmount() noexcept
    {
        // The amount before the step, read where a step is taken (a settled tick needs none).
        float before = 0.0f;
        bool on = true;

        if (amountState == AmountState::glidingOn)
        {
            before = amount;
            glideAmount();
        }
        else if (amountState == AmountState::settledOn)
        {
            return true;
        }
        else if (amountState == AmountState::moving)
        {
            before = amount;
            on = updateAmount();
        }
        else
        {
            return false;
        }

        if (amount == before)
            amountState = on ? AmountState::settledOn : AmountState::settledOff;
        else if (on)
            depths = depthsFor<LanesType> (amount);

        return on;
    }

    void clearOffsets() noexcept;

    /** One active tick's step of the drift smoothers toward the walks. */
    template <typename LanesType>
    forcedinline LanesType nextSmoothedDrift (const LanesType& smoothed,
                                              const LanesType& walks) const noexcept
    {
        return smoothed + (walks - smoothed) * driftCoeff;
    }

    /** One active tick's step of the drags and their smoothers. */
    template <typename LanesType>
    forcedinline void stepDrags() noexcept;

    /** Every 16th active tick: the random walks and the capstan drag events. */
    template <typename LanesType>
    void updateDriftsAndDrags (int dragThreshold) noexcept;

    double sampleRate = 44100.0;
    float samplesPerMs = 44.1f; // (float) rate / 1000 as the engine takes it, of any rate given
    float amountTarget = 0.0f;
    float amount = 0.0f;
    float amountCoeff = 0.0f;
    float driftCoeff = 0.0f;
    float dragAttackCoeff = 0.0f;
    float dragReleaseCoeff = 0.0f;
    float dragKept = 1.0f; // 1 - dragReleaseCoeff: what a letting-go drag keeps each tick
    int tickCount = 0;
    bool dragsAtRest = true; // every drag and its smoothed value exactly 0: the drag step keeps them so

    // What the amount's next step can do; setAmount and the steps keep it up to date.
    enum class AmountState : uint8_t
    {
        glidingOn, // move, but stay on
        settledOn, // nothing, on
        moving,    // anything, on or off
        settledOff // nothing, off
    };

    AmountState amountState = AmountState::moving;
    Depths depths{}; // for the amount, whenever the tape is on

    Oscillators wow, flutter, weave;
    alignas (32) float drift[numVoices]{};
    alignas (32) float driftSmoothed[numVoices]{};
    alignas (32) float drag[numVoices]{};
    alignas (32) float dragSmoothed[numVoices]{};
    uint32_t noiseState[numVoices]{};

    alignas (32) float lineOffsetSamples[2][numVoices]{};
    alignas (32) float diffuserOffsetSamples[2][numVoices]{};
};

template <typename LanesType>
void TapeTransport::Oscillators::skipBases (int numBases) noexcept
{
    // The bases' steps in closed form: a plain addition of phasesAtNextBase is
    // a step that does not wrap. A phase still at or above 2 pi from its start
    // is no regular step's, so it steps on its own.
    using L = LanesType;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    const auto increments = L::load (increment);
    const auto step = [&increments] (const L& phases) { return stepped (phases, increments); };
    skipPhases (L::load (phase), increments, 0.0f, twoPi, numBases * ticksPerBase, step).store (phase);
    takeBase<L>();
}

template <typename LanesType>
void TapeTransport::updateDriftsAndDrags (int dragThreshold) noexcept
{
    // The walks of all voices side by side; std::clamp's choices are the minimum and maximum's.
    using L = LanesType;
    const auto step = xorshiftNoiseOf<L> (noiseState);
    maximum (minimum (0.996f * L::load (drift) + 0.004f * step, L (1.0f)), L (-1.0f)).store (drift);

    // Drag events are rare: the voices' noise is compared side by side, and
    // only the voices where one starts are visited.
    using Ints = decltype (truncateToInts (L{}));
    const auto noise = Ints::load (reinterpret_cast<const int32_t*> (noiseState));
    const int events = dragThreshold > 0 ? laneBits (shiftRightLogical (noise, 16) < dragThreshold) : 0;

    for (int v = 0; v < numVoices && events != 0; ++v)
    {
        if ((events >> v & 1) != 0)
        {
            const auto strength = (float)((noiseState[v] >> 8) & 0xFFu);
            drag[v] = std::max (drag[v], 0.55f + 0.45f * strength / 255.0f);
            dragsAtRest = false;
        }
    }

    // Once every drag has let go and its smoothing reached 0 (of either sign),
    // the drag step may rest.
    const auto zeros = [] (const L& x) { return absolute (x) <= 0.0f; };

    if (!dragsAtRest)
        dragsAtRest = allLanes (zeros (L::load (drag)) & zeros (L::load (dragSmoothed)));
}

template <typename LanesType>
forcedinline void TapeTransport::stepDrags() noexcept
{
    using L = LanesType;
    const L lastDrag = L::load (drag);
    const L newDrag = select (lastDrag > 1.0e-4f, lastDrag * dragKept, L (0.0f));
    newDrag.store (drag);
    auto smoothedDrag = L::load (dragSmoothed);
    const L dragCoeff = select (newDrag > smoothedDrag, L (dragAttackCoeff), L (dragReleaseCoeff));
    smoothedDrag = smoothedDrag + (newDrag - smoothedDrag) * dragCoeff;
    smoothedDrag.store (dragSmoothed);
}

template <typename LanesType>
forcedinline void TapeTransport::tick() noexcept
{
    using L = LanesType;

    // Taken before the drifts' call, so the terms below read the depths from memory.
    if (!stepAmount<L>())
        return;

    // Counting modulo 16 keeps the same update points without ever overflowing.
    tickCount = (tickCount + 1) & 15;

    if (tickCount == 0)
    {
        updateDriftsAndDrags<L> (dragThreshold (amount));
        wow.moveBase<L>();
        flutter.moveBase<L>();
        weave.moveBase<L>();
    }

    const L smoothedDrift = nextSmoothedDrift (L::load (driftSmoothed), L::load (drift));
    smoothedDrift.store (driftSmoothed);

    // Three sine/cosine pairs give all eight shapes through the double and
    // triple angle identities.
    const auto wowAngle = wow.angle<L> (tickCount);
    const auto weaveAngle = weave.angle<L> (tickCount);
    const auto flutterAngle = flutter.angle<L> (tickCount);

    const L weaveDoubleSine = 2.0f * weaveAngle.sine * weaveAngle.cosine;
    const L weaveDoubleCosine = 1.0f - 2.0f * weaveAngle.sine * weaveAngle.sine;
    const L weaveAgainstWow = weaveDoubleCosine * wowAngle.cosine + weaveDoubleSine * wowAngle.sine;

    // sin 3x = s (3 - 4 s^2) and cos 3x = -c (3 - 4 c^2), one shape for both:
    // 4 x^2 is (2 x)^2 exactly, and 4 c^2 - 3 is -(3 - 4 c^2) exactly but for
    // the sign of a 0, which the sum with the sine (never 0 there) drops.
    const auto tripled = [] (const L& x)
    {
        const L twice = x + x;
        return x * (3.0f - twice * twice);
    };
    const L flutterTripleSine = tripled (flutterAngle.sine);
    const L flutterTripleCosineNegated = tripled (flutterAngle.cosine);

    // sin x + 0.25 sin 2x: a quarter of 2 s c is exactly 0.5 s c, as halving and doubling are exact.
    const L wowShape = wowAngle.sine + 0.5f * wowAngle.sine * wowAngle.cosine;
    const L weaveShape = weaveAngle.sine + 0.3f * weaveAgainstWow;

    const L driftTerm = depths.drift * smoothedDrift;
    const L wowTerm = depths.wow * wowShape;
    const L weaveTerm = depths.weave * weaveShape;

    // The parities share wow, drift and drag; flutter in quadrature, weave opposed.
    L evenLines =
        depths.flutter * (flutterAngle.sine - 0.15f * flutterTripleCosineNegated) + driftTerm + wowTerm;
    L oddLines = depths.flutter * (flutterAngle.cosine - 0.15f * flutterTripleSine) + driftTerm + wowTerm;

    // At rest the drag step would leave every value at 0 and add a term of
    // +0, which changes only a sum of -0. These sums never are: that takes
    // every term -0, and the flutter term is a positive depth times a shape
    // whose two parts are never 0 together (nor so small that it underflows).
    if (!dragsAtRest)
    {
        stepDrags<L>();
        const L dragTerm = depths.drag * L::load (dragSmoothed);
        evenLines = evenLines + dragTerm;
        oddLines = oddLines + dragTerm;
    }

    // In samples: each offset in ms times samplesPerMs, the engine's own conversion.
    ((evenLines + weaveTerm) * samplesPerMs).store (lineOffsetSamples[0]);
    ((oddLines - weaveTerm) * samplesPerMs).store (lineOffsetSamples[1]);

    ((weaveShape + wowShape + smoothedDrift) * depths.diffuser * samplesPerMs)
        .store (diffuserOffsetSamples[0]);
    ((wowShape - weaveShape + smoothedDrift) * depths.diffuser * samplesPerMs)
        .store (diffuserOffsetSamples[1]);
}

template <typename LanesType>
void TapeTransport::skip (int numSamples) noexcept
{
    using L = LanesType;

    // Off and settled, a tick changes nothing.
    if (amount == amountTarget && amount <= 5.0e-4f)
        return;

    // Every tick but the last without the offsets, which only the last one's
    // count: the amount, walks and smoothers tick by tick, the oscillators
    // (which nothing else moves) in one go to the last base they passed.
    const int ticks = std::max (0, numSamples - 1);
    int basesPassed = 0;
    auto walks = L::load (drift);
    auto smoothedDrift = L::load (driftSmoothed);

    for (int i = 0; i < ticks; ++i)
    {
        // The amount glides toward its target without passing it, so while
        // both are on, every tick before the next base is on too and moves
        // only the amount and (while the drags rest) the drift smoothers.
        if (amount > 5.0e-4f && amountTarget > 5.0e-4f && dragsAtRest)
        {
            const int run = std::min (ticks - i, ticksPerBase - 1 - tickCount);

            // Two ticks a turn: the loop's count and test cost as much as a tick.
            const auto runTicks = [run] (auto&& plainTick)
            {
                for (int k = 0; k + 1 < run; k += 2)
                {
                    plainTick();
                    plainTick();
                }

                if (run % 2 != 0)
                    plainTick();
            };

            // A settled amount's steps leave it as it is: only the smoothers move.
            if (amountState == AmountState::settledOn)
            {
                runTicks ([&] { smoothedDrift = nextSmoothedDrift (smoothedDrift, walks); });
            }
            else
            {
                // The amount's distance to its target never grows, so where the
                // run's last step still glides (rather than reaching the target),
                // every step before it did too.
                const float amountBefore = amount;
                float lastDistance = 0.0f;

                const auto plainTick = [&]
                {
                    lastDistance = amountTarget - amount;
                    amount += lastDistance * amountCoeff;
                    smoothedDrift = nextSmoothedDrift (smoothedDrift, walks);
                };

                runTicks (plainTick);

                if (run > 0 && !(std::abs (lastDistance) > 1.0e-5f))
                {
                    amount = amountBefore;

                    for (int k = 0; k < run; ++k)
                        glideAmount();
                }
            }

            tickCount += run;
            i += run;

            if (i == ticks)
                break;
        }

        if (!updateAmount())
            continue;

        tickCount = (tickCount + 1) & 15;

        if (tickCount == 0)
        {
            updateDriftsAndDrags<L> (dragThreshold (amount));
            walks = L::load (drift);
            ++basesPassed;
        }

        smoothedDrift = nextSmoothedDrift (smoothedDrift, walks);

        if (!dragsAtRest)
            stepDrags<L>();
    }

    smoothedDrift.store (driftSmoothed);

    if (basesPassed > 0)
        for (auto* oscillators : {&wow, &flutter, &weave})
            oscillators->template skipBases<L> (basesPassed);

    // The ticks' amount steps took no depths.
    if (numSamples > 0)
    {
        depths = depthsFor<L> (amount);
        tick<L>();
    }
}
