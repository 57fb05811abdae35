// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** When the engine may stop running its tank while the input is silent, and
    what it must watch to know. The tank may rest once the input has been
    digital silence and every value written into its memories has stayed at
    or below a floor for as long as its longest memory reaches back: then
    everything it holds is known to be that quiet. A loop that provably
    decays may rest below decayingFloor, whose residue can only fade. Any
    other loop (frozen, driven past unity, shimmering) may rest only below
    residueFloor, where what is left is exact zeros or the rounding's own
    residue at the smallest normal floats (a loop that could raise it would
    not have brought it down there), and only while its settings stay as
    they were when it got there.
*/
namespace tank_rest
{
/** -160 dBFS: a decaying tank that holds nothing louder stays far below the
    -120 dBFS the output could carry, and fades further.
*/
inline constexpr float decayingFloor = 1.0e-8f;

/** -120 dBFS: a block whose output (the wet signal, the input being silent)
    reaches above this is not quiet, and the tank's memories need no look.
*/
inline constexpr float outputFloor = 1.0e-6f;

/** -600 dBFS: where loops that do not provably decay leave exact zeros or
    a residue of the rounding near the smallest normal floats (a shimmering
    loop settles about 7e-38).
*/
inline constexpr float residueFloor = 1.0e-30f;

/** An upper bound of the small-signal gain per trip round the unfrozen tank
    without shimmer heads, for a DECAY and a drive amount (FEEDBACK) at a
    sample rate: the loop gain times the drive cell's peak small-signal gain
    over frequency. Below 1 the loop decays whatever it holds.
*/
float smallSignalLoopGain (float decay, float drive, float sampleRate) noexcept;

/** Counts the samples in a row through which the input was silent and the
    tank's writes stayed at or below the decaying floor, and at exact zero.
*/
class QuietCounter
{
public:
    void reset() noexcept { belowFloor = belowResidue = 0; }

    /** Starts the count for loops that do not provably decay again (their settings moved). */
    void resetResidue() noexcept { belowResidue = 0; }

    /** A block of numSamples silent input samples, whose writes peaked at
        peak (or reached it, if it lies above the decaying floor).
    */
    void addSilentBlock (int numSamples, float peak) noexcept
    {
        belowFloor = peak <= decayingFloor ? saturatingAdd (belowFloor, numSamples) : 0;
        belowResidue = peak <= residueFloor ? saturatingAdd (belowResidue, numSamples) : 0;
    }

    /** Samples in a row quiet enough for a decaying loop, or for any loop. */
    int samplesBelowFloor() const noexcept { return belowFloor; }
    int samplesBelowResidue() const noexcept { return belowResidue; }

private:
    static int saturatingAdd (int count, int numSamples) noexcept
    {
        return count > (1 << 30) ? count : count + numSamples;
    }

    int belowFloor = 0, belowResidue = 0;
};
} // namespace tank_rest
