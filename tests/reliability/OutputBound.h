// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

/** A peak bound on the output for any parameter history, derived stage by
    stage from the signal path's own clips, gains and filter norms. Every
    factor is a worst case, so the bound is loose; it exists to catch runaway
    growth, while the soak reports how loud the output really gets.

    A Schroeder all-pass y = g x + (1 - g^2) d, whose memory holds
    v = x - g d, has |y| <= (1 + 2g) * peak |x| for any (even moving) delay.
    A four-point cubic read overshoots its samples by at most 1.25 (weights
    -1/16, 9/16, 9/16, -1/16 at t = 0.5). Two sine-windowed taps half a cycle
    apart sum to at most sqrt 2.
*/
namespace output_bound
{
constexpr double cubicOvershoot = 1.25;
constexpr double crossfadeSum = 1.4142135623730951;

constexpr double allpassGain (double coefficient)
{
    return 1.0 + 2.0 * coefficient;
}

// Input side: pre-delay (linear reads) -> reverse stage -> four input diffusers.
constexpr double reverseGain = 1.14 * cubicOvershoot * crossfadeSum;
constexpr double largestInputCoefficient = 0.82;
constexpr double inputDiffusionGain =
    allpassGain (largestInputCoefficient) * allpassGain (largestInputCoefficient) *
    allpassGain (largestInputCoefficient) * allpassGain (largestInputCoefficient);
constexpr double injectionGain = 0.35355338;

// Tank: what is written back is the saturator's output (below 0.995) times
// the loop gain (capped at 1.35), or while frozen the soft clip (below 0.995),
// plus the input injection.
constexpr double recirculationBound = 1.35 * 0.995;

// Shimmer head: cubic crossfaded taps, a DC blocker (impulse-response sum 2)
// and two one-poles, times the head gain of at most 1.18; blended with the
// line as cos/sin of one angle.
constexpr double headGain = 1.18 * 2.0 * crossfadeSum * cubicOvershoot;
inline double shimmerBlendGain()
{
    return std::sqrt (1.0 + headGain * headGain);
}

constexpr double largestLoopCoefficient = 0.618;
constexpr double wetTapGain = 0.5 * 4.0; // four diffuser outputs, halved

constexpr double largestOutputGain = 3.9810717055349722; // +12 dB
constexpr double largestMixGain = 1.0;                   // both mix gains peak at 1

/** Largest magnitude the tank's wet sample can take for inputs within +-inputPeak. */
inline double wetBound (double inputPeak)
{
    const double injection = injectionGain * inputDiffusionGain * reverseGain * inputPeak;
    const double lineContent = recirculationBound + injection;
    const double lineRead = cubicOvershoot * lineContent;
    return wetTapGain * allpassGain (largestLoopCoefficient) * shimmerBlendGain() * lineRead;
}

/** Largest output magnitude for inputs within +-inputPeak. Frozen, the wet part
    is the reverse stage's output of earlier wet samples, the larger case.

    The bound holds for the steady states (freeze fully off or on). During a
    40 ms freeze ramp the last wet sample also reaches the injection, scaled by
    f (1 - f), and the worst-case norms of that path multiply to more than 1,
    so for the ramps the bound is a measured claim, not a derived one.
*/
inline double outputBound (double inputPeak)
{
    const double wetPart = reverseGain * wetBound (inputPeak);
    return largestOutputGain * (largestMixGain * inputPeak + largestMixGain * wetPart);
}
} // namespace output_bound
