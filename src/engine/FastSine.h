// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Sine and cosine for the per-sample oscillators (line LFOs, tape voices,
    shimmer and reverse windows), for one float or eight lanes alike.
    Branch-free and accurate to about one ulp for arguments within a few
    turns of zero (|x| < 64): the argument is reduced to a quarter turn with a
    three-part pi/2, then one of two short minimax polynomials is chosen by
    quadrant.
*/
#include "Lanes.h"

namespace fast_sine_detail
{
/** sin and cos of the reduced argument r = x - k pi/2, |r| <= pi/4, and k. */
template <typename Value>
struct QuarterTurn
{
    decltype (truncateToInts (Value{})) k;
    Value sinePart, cosinePart;
};

template <typename Value>
forcedinline Value sinePolynomial (const Value& r, const Value& z) noexcept
{
    return ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
}

template <typename Value>
forcedinline Value cosinePolynomial (const Value& z) noexcept
{
    return ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z -
           0.5f * z + 1.0f;
}

template <typename Value>
forcedinline QuarterTurn<Value> reduce (const Value& x) noexcept
{
    // Round x * 2/pi to the nearest integer with the 1.5 * 2^23 trick (no
    // library call, vectorises), then subtract k * pi/2 in three exact parts.
    constexpr float roundingMagic = 12582912.0f;
    const Value k = (x * 0.636619772f + roundingMagic) - roundingMagic;
    const Value r = ((x - k * 1.5703125f) - k * 4.837512969970703125e-4f) - k * 7.54978995489188216e-8f;
    const Value z = r * r;
    return {truncateToInts (k), sinePolynomial (r, z), cosinePolynomial (z)};
}

/** The sine shifted by quadrantOffset quarter turns, from a reduced argument.
    Polynomial and sign are chosen with bit masks rather than branches.
*/
template <typename Value>
forcedinline Value pick (const QuarterTurn<Value>& turn, int quadrantOffset) noexcept
{
    const auto quadrant = turn.k + quadrantOffset;
    const auto polynomial = select ((quadrant & 1) == 1, turn.cosinePart, turn.sinePart);
    return floatsFromBits (bitsOf (polynomial) ^ shiftLeft (quadrant & 2, 30));
}
} // namespace fast_sine_detail

/** sin (x) for |x| < 64, about one ulp. Any thread; allocates nothing. */
template <typename Value>
forcedinline Value fastSin (const Value& x) noexcept
{
    return fast_sine_detail::pick (fast_sine_detail::reduce (x), 0);
}

/** cos (x) for |x| < 64, about one ulp. Any thread; allocates nothing. */
template <typename Value>
forcedinline Value fastCos (const Value& x) noexcept
{
    return fast_sine_detail::pick (fast_sine_detail::reduce (x), 1);
}

template <typename Value>
struct SineAndCosine
{
    Value sine, cosine;
};

/** sin (x) and cos (x) for |x| < 64 from one argument reduction, each equal
    to fastSin and fastCos. Any thread; allocates nothing.
*/
template <typename Value>
forcedinline SineAndCosine<Value> fastSinCos (const Value& x) noexcept
{
    // The cosine is the sine a quarter turn on: where one takes the cosine
    // polynomial the other takes the sine one.
    const auto turn = fast_sine_detail::reduce (x);
    const auto odd = (turn.k & 1) == 1;
    const auto sine = select (odd, turn.cosinePart, turn.sinePart);
    const auto cosine = select (odd, turn.sinePart, turn.cosinePart);
    return {floatsFromBits (bitsOf (sine) ^ shiftLeft (turn.k & 2, 30)),
            floatsFromBits (bitsOf (cosine) ^ shiftLeft ((turn.k + 1) & 2, 30))};
}

/** The two crossfade windows of a phase t in [0, 1]: sin (pi t) and, half a
    period on, |cos (pi t)|, each about one ulp. By symmetry about t = 0.5 both
    need only an eighth of a turn, x = pi min (|t - 0.5|, 0.5 - |t - 0.5|):
    the cosine and sine polynomials of x swap roles between the middle and
    the ends. Any thread; allocates nothing.
*/
template <typename Value>
forcedinline SineAndCosine<Value> crossfadeWindows (const Value& t) noexcept
{
    const Value fromMiddle = absolute (t - 0.5f);
    const Value fromEnd = 0.5f - fromMiddle; // exact where it is used
    const auto nearMiddle = fromMiddle <= 0.25f;
    const Value x = 3.14159265f * select (nearMiddle, fromMiddle, fromEnd);
    const Value z = x * x;

    const Value sinePart = fast_sine_detail::sinePolynomial (x, z);
    const Value cosinePart = fast_sine_detail::cosinePolynomial (z);
    return {select (nearMiddle, cosinePart, sinePart), select (nearMiddle, sinePart, cosinePart)};
}
