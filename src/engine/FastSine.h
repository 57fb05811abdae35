#pragma once

/** Sine and cosine in float for the per-sample oscillators (tape voices,
    shimmer windows). Branch-free, so loops over arrays of them vectorise, and
    accurate to about one ulp for arguments within a few turns of zero
    (|x| < 64): the argument is reduced to a quarter turn with a three-part
    pi/2, then one of two short minimax polynomials is chosen by quadrant.
*/
#include <cmath>
#include <cstdint>
#include <cstring>

namespace fast_sine_detail
{
inline uint32_t bitsOf (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

inline float floatOf (uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

/** sin and cos of the reduced argument r = x - k pi/2, |r| <= pi/4, and k. */
struct QuarterTurn
{
    int k;
    float sinePart, cosinePart;
};

inline QuarterTurn reduce (float x) noexcept
{
    // Round x * 2/pi to the nearest integer with the 1.5 * 2^23 trick (no
    // library call, vectorises), then subtract k * pi/2 in three exact parts.
    constexpr float roundingMagic = 12582912.0f;
    const float k = (x * 0.636619772f + roundingMagic) - roundingMagic;
    const float r = ((x - k * 1.5703125f) - k * 4.837512969970703125e-4f) - k * 7.54978995489188216e-8f;
    const float z = r * r;

    const float sinePart = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
    const float cosinePart =
        ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z +
        1.0f;
    return {(int)k, sinePart, cosinePart};
}

/** The sine shifted by quadrantOffset quarter turns, from a reduced argument.
    Polynomial and sign are chosen with bit masks rather than branches, so many
    calls in one loop still vectorise.
*/
inline float pick (const QuarterTurn& turn, int quadrantOffset) noexcept
{
    const auto quadrant = (uint32_t)(turn.k + quadrantOffset);
    const uint32_t cosineMask = 0u - (quadrant & 1u);
    const uint32_t signBit = (quadrant & 2u) << 30;
    return floatOf (((bitsOf (turn.sinePart) & ~cosineMask) | (bitsOf (turn.cosinePart) & cosineMask)) ^
                    signBit);
}
} // namespace fast_sine_detail

/** sin (x) for |x| < 64, about one ulp. Any thread; allocates nothing. */
inline float fastSin (float x) noexcept
{
    return fast_sine_detail::pick (fast_sine_detail::reduce (x), 0);
}

/** cos (x) for |x| < 64, about one ulp. Any thread; allocates nothing. */
inline float fastCos (float x) noexcept
{
    return fast_sine_detail::pick (fast_sine_detail::reduce (x), 1);
}

struct SineAndCosine
{
    float sine, cosine;
};

/** sin (x) and cos (x) for |x| < 64 from one argument reduction, each equal
    to fastSin and fastCos. Any thread; allocates nothing.
*/
inline SineAndCosine fastSinCos (float x) noexcept
{
    const auto turn = fast_sine_detail::reduce (x);
    return {fast_sine_detail::pick (turn, 0), fast_sine_detail::pick (turn, 1)};
}

/** The two crossfade windows of a phase t in [0, 1]: sin (pi t) and, half a
    period on, |cos (pi t)|, each about one ulp. By symmetry about t = 0.5 both
    need only an eighth of a turn, x = pi min (|t - 0.5|, 0.5 - |t - 0.5|):
    the cosine and sine polynomials of x swap roles between the middle and
    the ends. Any thread; allocates nothing.
*/
inline SineAndCosine crossfadeWindows (float t) noexcept
{
    const float fromMiddle = std::abs (t - 0.5f);
    const float fromEnd = 0.5f - fromMiddle; // exact where it is used
    const bool nearMiddle = fromMiddle <= 0.25f;
    const float x = 3.14159265f * (nearMiddle ? fromMiddle : fromEnd);
    const float z = x * x;

    const float sinePart = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * x + x;
    const float cosinePart =
        ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z +
        1.0f;
    return {nearMiddle ? cosinePart : sinePart, nearMiddle ? sinePart : cosinePart};
}
