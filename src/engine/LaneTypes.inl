// SPDX-License-Identifier: GPL-3.0-or-later
// Eight floats processed as one: the tank's eight lines side by side. Where
// TALVENORISCO_PAIRED_LANES is defined, sixteen: the eight lines of a channel
// pair, lanes 0-7 the even channel's and lanes 8-15 the odd one's.
//
// This file has no include guard on purpose. It is included once per
// instruction set, each time inside a namespace of its own (Lanes.h for the
// generic build, EngineKernel*.cpp for the kernels), so every build of the
// engine's inner loop gets types of its own and no function compiled for one
// instruction set can stand in for another's. The paired types are included
// again in a namespace nested in the eight-lane types' own, whose Lanes they
// take as their Eight. With AVX-512 sixteen lanes are one 512-bit register;
// with AVX2 eight lanes are one 256-bit register; otherwise 128-bit ones
// carry four. Every operation rounds lane by lane exactly as the same scalar
// float operation does, so all builds give bit-identical results.
//
// Needs <cstdint>, <cstring>, <type_traits> and, on x86, <immintrin.h>, included before.

#if defined(TALVENORISCO_PAIRED_LANES) && defined(__AVX512F__)
#define TALVENORISCO_PART_BYTES 64
#elif defined(__AVX2__)
#define TALVENORISCO_PART_BYTES 32
#else
#define TALVENORISCO_PART_BYTES 16
#endif

using FloatPart = float __attribute__ ((vector_size (TALVENORISCO_PART_BYTES)));
using IntPart = int32_t __attribute__ ((vector_size (TALVENORISCO_PART_BYTES)));

// The same vectors at float alignment, for loads and stores anywhere in a
// float array. Typed accesses (unlike memcpy) tell the compiler that storing
// lanes changes only floats, so counters and pointers stay in registers.
// typedef, not using: clang keeps a vector's own alignment in an alias
// declaration and would load a host's unaligned channel with an aligned move.
typedef float UnalignedFloatPart __attribute__ ((vector_size (sizeof (FloatPart)), aligned (4)));
typedef int32_t UnalignedIntPart __attribute__ ((vector_size (sizeof (IntPart)), aligned (4)));

static_assert (alignof (UnalignedFloatPart) == alignof (float) &&
               alignof (UnalignedIntPart) == alignof (int32_t));

#if defined(TALVENORISCO_PAIRED_LANES)
using EightLanes = Lanes; // the enclosing namespace's
inline constexpr int numLanes = 16;
#else
inline constexpr int numLanes = 8;
#endif

inline constexpr int numParts = (int)(numLanes * sizeof (float) / sizeof (FloatPart));
inline constexpr int lanesPerPart = numLanes / numParts;

// One part's operations, with the instruction set's own instructions where it has them.

forcedinline FloatPart broadcastPart (float value) noexcept
{
#if TALVENORISCO_PART_BYTES == 64
    return (FloatPart)_mm512_set1_ps (value);
#elif TALVENORISCO_PART_BYTES == 32
    return (FloatPart)_mm256_set1_ps (value);
#elif defined(__SSE2__)
    return (FloatPart)_mm_set1_ps (value);
#else
    FloatPart p;
    for (int i = 0; i < lanesPerPart; ++i)
        p[i] = value;
    return p;
#endif
}

forcedinline IntPart broadcastPart (int32_t value) noexcept
{
#if TALVENORISCO_PART_BYTES == 64
    return (IntPart)_mm512_set1_epi32 (value);
#elif TALVENORISCO_PART_BYTES == 32
    return (IntPart)_mm256_set1_epi32 (value);
#elif defined(__SSE2__)
    return (IntPart)_mm_set1_epi32 (value);
#else
    IntPart p;
    for (int i = 0; i < lanesPerPart; ++i)
        p[i] = value;
    return p;
#endif
}

/** Eight 32-bit integers, or a mask with all bits set in the lanes where a comparison holds. */
struct LaneInts
{
    IntPart part[numParts];

    LaneInts() = default;

    /** Every lane set to one value. Only an int32_t converts, so a float never becomes integer lanes. */
    template <typename Int, std::enable_if_t<std::is_same_v<Int, int32_t>, int> = 0>
    forcedinline LaneInts (Int value) noexcept
        : LaneInts (broadcast (value))
    {
    }

    static forcedinline LaneInts broadcast (int32_t value) noexcept
    {
        LaneInts result;
        for (auto& p : result.part)
            p = broadcastPart (value);
        return result;
    }

    static forcedinline LaneInts load (const int32_t* source) noexcept
    {
        LaneInts result;
        for (int p = 0; p < numParts; ++p)
            result.part[p] = reinterpret_cast<const UnalignedIntPart*> (source)[p];
        return result;
    }

    forcedinline void store (int32_t* destination) const noexcept
    {
        for (int p = 0; p < numParts; ++p)
            reinterpret_cast<UnalignedIntPart*> (destination)[p] = part[p];
    }

    forcedinline int32_t operator[] (int lane) const noexcept
    {
        return part[lane / lanesPerPart][lane % lanesPerPart];
    }
};

#define TALVENORISCO_LANE_INT_OPERATOR(op)                                                                   \
    forcedinline LaneInts operator op (const LaneInts& a, const LaneInts& b) noexcept                        \
    {                                                                                                        \
        LaneInts result;                                                                                     \
        for (int p = 0; p < numParts; ++p)                                                                   \
            result.part[p] = a.part[p] op b.part[p];                                                         \
        return result;                                                                                       \
    }                                                                                                        \
    forcedinline LaneInts operator op (const LaneInts& a, int32_t b) noexcept                                \
    {                                                                                                        \
        return a op LaneInts::broadcast (b);                                                                 \
    }                                                                                                        \
    forcedinline LaneInts operator op (int32_t a, const LaneInts& b) noexcept                                \
    {                                                                                                        \
        return LaneInts::broadcast (a) op b;                                                                 \
    }

TALVENORISCO_LANE_INT_OPERATOR (+)
TALVENORISCO_LANE_INT_OPERATOR (-)
TALVENORISCO_LANE_INT_OPERATOR (*)
TALVENORISCO_LANE_INT_OPERATOR (&)
TALVENORISCO_LANE_INT_OPERATOR (|)
TALVENORISCO_LANE_INT_OPERATOR (^)
#undef TALVENORISCO_LANE_INT_OPERATOR

#define TALVENORISCO_LANE_INT_COMPARISON(op)                                                                 \
    forcedinline LaneInts operator op (const LaneInts& a, const LaneInts& b) noexcept                        \
    {                                                                                                        \
        LaneInts result;                                                                                     \
        for (int p = 0; p < numParts; ++p)                                                                   \
            result.part[p] = a.part[p] op b.part[p];                                                         \
        return result;                                                                                       \
    }                                                                                                        \
    forcedinline LaneInts operator op (const LaneInts& a, int32_t b) noexcept                                \
    {                                                                                                        \
        return a op LaneInts::broadcast (b);                                                                 \
    }

TALVENORISCO_LANE_INT_COMPARISON (<)
TALVENORISCO_LANE_INT_COMPARISON (==)
#undef TALVENORISCO_LANE_INT_COMPARISON

/** One bit per lane of one part of a comparison's mask. */
forcedinline int partBits (const IntPart& mask) noexcept
{
#if TALVENORISCO_PART_BYTES == 64
    return _mm512_test_epi32_mask ((__m512i)mask, (__m512i)mask);
#elif TALVENORISCO_PART_BYTES == 32
    return _mm256_movemask_ps ((__m256)mask);
#elif defined(__SSE2__)
    return _mm_movemask_ps ((__m128)mask);
#else
    int bits = 0;

    for (int i = 0; i < lanesPerPart; ++i)
        bits |= (mask[i] != 0 ? 1 : 0) << i;

    return bits;
#endif
}

/** One bit per lane of a comparison's mask, lane i in bit i. */
forcedinline int laneBits (const LaneInts& mask) noexcept
{
    int bits = 0;

    for (int p = 0; p < numParts; ++p)
        bits |= partBits (mask.part[p]) << (p * lanesPerPart);

    return bits;
}

/** Whether a comparison held in every lane, or in any: one test of all
    parts together (a lane of a mask is all ones or all zeros).
*/
forcedinline bool allLanes (const LaneInts& mask) noexcept
{
    IntPart all = mask.part[0];

    for (int p = 1; p < numParts; ++p)
        all &= mask.part[p];

#if TALVENORISCO_PART_BYTES == 32
    return _mm256_testc_ps ((__m256)all, (__m256)broadcastPart (-1));
#else
    return partBits (all) == (1 << lanesPerPart) - 1;
#endif
}

forcedinline bool anyLane (const LaneInts& mask) noexcept
{
    IntPart any = mask.part[0];

    for (int p = 1; p < numParts; ++p)
        any |= mask.part[p];

#if TALVENORISCO_PART_BYTES == 32
    return !_mm256_testz_ps ((__m256)any, (__m256)any);
#else
    return partBits (any) != 0;
#endif
}

forcedinline LaneInts operator~(const LaneInts& a) noexcept
{
    LaneInts result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = ~a.part[p];
    return result;
}

forcedinline LaneInts shiftLeft (const LaneInts& a, int bits) noexcept
{
    LaneInts result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = a.part[p] << bits;
    return result;
}

/** Logical (unsigned) shift right. */
forcedinline LaneInts shiftRightLogical (const LaneInts& a, int bits) noexcept
{
    using UnsignedPart = uint32_t __attribute__ ((vector_size (sizeof (IntPart))));
    LaneInts result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = (IntPart)((UnsignedPart)a.part[p] >> bits);
    return result;
}

/** Eight floats, or sixteen paired. */
struct Lanes
{
    static constexpr int size = numLanes;

    /** The channels a value holds: eight lanes each. */
    static constexpr int numChannels = numLanes / 8;

    /** Whether the value holds channels that have registers of their own (a
        pair in the AVX2 and generic builds; in the AVX-512 build both share
        one): then a long stretch of work keeps fewer values live when it
        goes through the channels one after the other.
    */
    static constexpr bool channelsApart = numChannels > 1 && numParts > 1;

#if defined(TALVENORISCO_PAIRED_LANES)
    using Eight = EightLanes;
#else
    using Eight = Lanes;
#endif

    FloatPart part[numParts];

    Lanes() = default;

    /** Every lane set to one value. Only a float converts, so an integer never becomes float lanes. */
    template <typename Float, std::enable_if_t<std::is_same_v<Float, float>, int> = 0>
    forcedinline Lanes (Float value) noexcept
        : Lanes (broadcast (value))
    {
    }

    static forcedinline Lanes broadcast (float value) noexcept
    {
        Lanes result;
        for (auto& p : result.part)
            p = broadcastPart (value);
        return result;
    }

    static forcedinline Lanes load (const float* source) noexcept
    {
        Lanes result;
        for (int p = 0; p < numParts; ++p)
            result.part[p] = reinterpret_cast<const UnalignedFloatPart*> (source)[p];
        return result;
    }

    forcedinline void store (float* destination) const noexcept
    {
        for (int p = 0; p < numParts; ++p)
            reinterpret_cast<UnalignedFloatPart*> (destination)[p] = part[p];
    }

    /** The eight floats at source in the lanes of every channel. */
    static forcedinline Lanes loadRepeated (const float* source) noexcept
    {
#if TALVENORISCO_PART_BYTES == 64
        Lanes result;
        result.part[0] = (FloatPart)_mm512_castpd_ps (
            _mm512_broadcast_f64x4 (_mm256_loadu_pd (reinterpret_cast<const double*> (source))));
        return result;
#else
        Lanes result;
        for (int p = 0; p < numParts; ++p)
            result.part[p] = reinterpret_cast<const UnalignedFloatPart*> (source)[p % (8 / lanesPerPart)];
        return result;
#endif
    }

    /** Eight lanes in the lanes of every channel. */
    static forcedinline Lanes fromEight (const Eight& eight) noexcept
    {
#if defined(TALVENORISCO_PAIRED_LANES) && TALVENORISCO_PART_BYTES == 64
        Lanes result;
        result.part[0] = __builtin_shufflevector (eight.part[0], eight.part[0], 0, 1, 2, 3, 4, 5, 6, 7, 0, 1,
                                                  2, 3, 4, 5, 6, 7);
        return result;
#elif defined(TALVENORISCO_PAIRED_LANES)
        Lanes result;
        for (int p = 0; p < numParts; ++p)
            result.part[p] = eight.part[p % (8 / lanesPerPart)];
        return result;
#else
        return eight;
#endif
    }

    /** The eight lanes of channel c of the value. */
    forcedinline Eight channel ([[maybe_unused]] int c) const noexcept
    {
#if defined(TALVENORISCO_PAIRED_LANES) && TALVENORISCO_PART_BYTES == 64
        Eight result;
        result.part[0] = c == 0 ? __builtin_shufflevector (part[0], part[0], 0, 1, 2, 3, 4, 5, 6, 7)
                                : __builtin_shufflevector (part[0], part[0], 8, 9, 10, 11, 12, 13, 14, 15);
        return result;
#elif defined(TALVENORISCO_PAIRED_LANES)
        Eight result;
        constexpr int partsPerChannel = 8 / lanesPerPart;
        for (int p = 0; p < partsPerChannel; ++p)
            result.part[p] = part[c * partsPerChannel + p];
        return result;
#else
        return *this;
#endif
    }

#if defined(TALVENORISCO_PAIRED_LANES)
    /** A channel pair's value from the even channel's eight lanes and the odd one's. */
    static forcedinline Lanes fromChannels (const Eight& even, const Eight& odd) noexcept
    {
        Lanes result;
#if TALVENORISCO_PART_BYTES == 64
        result.part[0] = __builtin_shufflevector (even.part[0], odd.part[0], 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                  11, 12, 13, 14, 15);
#else
        constexpr int partsPerChannel = 8 / lanesPerPart;
        for (int p = 0; p < partsPerChannel; ++p)
        {
            result.part[p] = even.part[p];
            result.part[partsPerChannel + p] = odd.part[p];
        }
#endif
        return result;
    }
#endif

    /** Channel c's lanes set to perChannel[c], for every channel of the value. */
    static forcedinline Lanes ofChannels (const float* perChannel) noexcept
    {
        Lanes result;
#if TALVENORISCO_PART_BYTES == 64
        result.part[0] = (FloatPart)_mm512_mask_broadcastss_ps (_mm512_set1_ps (perChannel[0]), 0xff00,
                                                                _mm_set_ss (perChannel[1]));
#else
        for (int p = 0; p < numParts; ++p)
            result.part[p] = broadcastPart (perChannel[p * lanesPerPart / 8]);
#endif
        return result;
    }

    /** Stores the eight lanes of channel c of the value. */
    forcedinline void storeChannel (int c, float* destination) const noexcept
    {
#if TALVENORISCO_PART_BYTES == 64
        typedef float UnalignedEight __attribute__ ((vector_size (32), aligned (4)));
        *reinterpret_cast<UnalignedEight*> (destination) =
            c == 0 ? __builtin_shufflevector (part[0], part[0], 0, 1, 2, 3, 4, 5, 6, 7)
                   : __builtin_shufflevector (part[0], part[0], 8, 9, 10, 11, 12, 13, 14, 15);
#else
        constexpr int partsPerChannel = 8 / lanesPerPart;
        for (int p = 0; p < partsPerChannel; ++p)
            reinterpret_cast<UnalignedFloatPart*> (destination)[p] = part[c * partsPerChannel + p];
#endif
    }

    /** base[indices[i]] in lane i. */
    static forcedinline Lanes gather (const float* base, const LaneInts& indices) noexcept
    {
#if TALVENORISCO_PART_BYTES == 64
        Lanes result;
        result.part[0] = (FloatPart)_mm512_i32gather_ps ((__m512i)indices.part[0], base, 4);
        return result;
#elif TALVENORISCO_PART_BYTES == 32
        Lanes result;
        for (int p = 0; p < numParts; ++p)
            result.part[p] =
                (FloatPart)_mm256_mask_i32gather_ps (_mm256_setzero_ps(), base, (__m256i)indices.part[p],
                                                     _mm256_castsi256_ps (_mm256_set1_epi32 (-1)), 4);
        return result;
#else
        float values[numLanes];
        for (int i = 0; i < numLanes; ++i)
            values[i] = base[indices[i]];
        return load (values);
#endif
    }

    /** base[indices[i] + k] in lane i of runs[k], k = 0 .. 3: a run of four
        floats per lane. With sixteen lanes in one register, each run is one
        128-bit load and the four registers one transpose, where a gather
        would load all 64 floats one by one.
    */
    static forcedinline void gatherRunsOfFour (const float* base, const LaneInts& indices,
                                               Lanes (&runs)[4]) noexcept
    {
#if TALVENORISCO_PART_BYTES == 64
        alignas (64) int32_t at[16];
        _mm512_store_si512 (at, (__m512i)indices.part[0]);

        // Block b of rows[r] holds the run of lane 4 b + r.
        __m512 rows[4];

        for (int r = 0; r < 4; ++r)
        {
            auto row = _mm512_castps128_ps512 (_mm_loadu_ps (base + at[r]));
            row = _mm512_insertf32x4 (row, _mm_loadu_ps (base + at[r + 4]), 1);
            row = _mm512_insertf32x4 (row, _mm_loadu_ps (base + at[r + 8]), 2);
            rows[r] = _mm512_insertf32x4 (row, _mm_loadu_ps (base + at[r + 12]), 3);
        }

        // A 4 x 4 transpose within each block puts element k of every run in runs[k].
        const auto pd = [] (__m512 x) { return _mm512_castps_pd (x); };
        const auto ps = [] (__m512d x) { return (FloatPart)_mm512_castpd_ps (x); };
        const auto low01 = _mm512_unpacklo_ps (rows[0], rows[1]);
        const auto high01 = _mm512_unpackhi_ps (rows[0], rows[1]);
        const auto low23 = _mm512_unpacklo_ps (rows[2], rows[3]);
        const auto high23 = _mm512_unpackhi_ps (rows[2], rows[3]);
        runs[0].part[0] = ps (_mm512_unpacklo_pd (pd (low01), pd (low23)));
        runs[1].part[0] = ps (_mm512_unpackhi_pd (pd (low01), pd (low23)));
        runs[2].part[0] = ps (_mm512_unpacklo_pd (pd (high01), pd (high23)));
        runs[3].part[0] = ps (_mm512_unpackhi_pd (pd (high01), pd (high23)));
#else
        for (int k = 0; k < 4; ++k)
            runs[k] = gather (base + k, indices);
#endif
    }

    forcedinline float operator[] (int lane) const noexcept
    {
        return part[lane / lanesPerPart][lane % lanesPerPart];
    }
};

#define TALVENORISCO_LANE_OPERATOR(op)                                                                       \
    forcedinline Lanes operator op (const Lanes& a, const Lanes& b) noexcept                                 \
    {                                                                                                        \
        Lanes result;                                                                                        \
        for (int p = 0; p < numParts; ++p)                                                                   \
            result.part[p] = a.part[p] op b.part[p];                                                         \
        return result;                                                                                       \
    }                                                                                                        \
    forcedinline Lanes operator op (const Lanes& a, float b) noexcept                                        \
    {                                                                                                        \
        return a op Lanes::broadcast (b);                                                                    \
    }                                                                                                        \
    forcedinline Lanes operator op (float a, const Lanes& b) noexcept                                        \
    {                                                                                                        \
        return Lanes::broadcast (a) op b;                                                                    \
    }                                                                                                        \
    forcedinline Lanes& operator op##= (Lanes& a, const Lanes& b) noexcept                                   \
    {                                                                                                        \
        return a = a op b;                                                                                   \
    }

TALVENORISCO_LANE_OPERATOR (+)
TALVENORISCO_LANE_OPERATOR (-)
TALVENORISCO_LANE_OPERATOR (*)
TALVENORISCO_LANE_OPERATOR (/)
#undef TALVENORISCO_LANE_OPERATOR

forcedinline Lanes operator- (const Lanes& a) noexcept
{
    Lanes result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = -a.part[p];
    return result;
}

#define TALVENORISCO_LANE_COMPARISON(op)                                                                     \
    forcedinline LaneInts operator op (const Lanes& a, const Lanes& b) noexcept                              \
    {                                                                                                        \
        LaneInts result;                                                                                     \
        for (int p = 0; p < numParts; ++p)                                                                   \
            result.part[p] = a.part[p] op b.part[p];                                                         \
        return result;                                                                                       \
    }                                                                                                        \
    forcedinline LaneInts operator op (const Lanes& a, float b) noexcept                                     \
    {                                                                                                        \
        return a op Lanes::broadcast (b);                                                                    \
    }

TALVENORISCO_LANE_COMPARISON (<)
TALVENORISCO_LANE_COMPARISON (>)
TALVENORISCO_LANE_COMPARISON (<=)
TALVENORISCO_LANE_COMPARISON (>=)
#undef TALVENORISCO_LANE_COMPARISON

/** Whether every lane of a equals b, or any lane of a lies above b: a
    comparison and its test in one, which with AVX-512 tests the comparison's
    mask register instead of first spreading it into a value of lanes.
*/
forcedinline bool allLanesEqual (const LaneInts& a, int32_t b) noexcept
{
#if TALVENORISCO_PART_BYTES == 64
    __mmask16 all = 0xffff;

    for (int p = 0; p < numParts; ++p)
        all &= _mm512_cmpeq_epi32_mask ((__m512i)a.part[p], _mm512_set1_epi32 (b));

    return all == 0xffff;
#else
    return allLanes (a == b);
#endif
}

forcedinline bool anyLaneAbove (const Lanes& a, float b) noexcept
{
#if TALVENORISCO_PART_BYTES == 64
    __mmask16 any = 0;

    for (int p = 0; p < numParts; ++p)
        any |= _mm512_cmp_ps_mask ((__m512)a.part[p], _mm512_set1_ps (b), _CMP_GT_OQ);

    return any != 0;
#else
    return anyLane (a > b);
#endif
}

/** The bits of every lane, as integers. */
forcedinline LaneInts bitsOf (const Lanes& a) noexcept
{
    LaneInts result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = (IntPart)a.part[p];
    return result;
}

/** Floats made of the given bits. */
forcedinline Lanes floatsFromBits (const LaneInts& a) noexcept
{
    Lanes result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = (FloatPart)a.part[p];
    return result;
}

/** mask ? a : b, lane by lane. */
forcedinline Lanes select (const LaneInts& mask, const Lanes& a, const Lanes& b) noexcept
{
#if TALVENORISCO_PART_BYTES >= 32
    Lanes result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = mask.part[p] ? a.part[p] : b.part[p];
    return result;
#else
    return floatsFromBits ((mask & bitsOf (a)) | (~mask & bitsOf (b)));
#endif
}

forcedinline LaneInts select (const LaneInts& mask, const LaneInts& a, const LaneInts& b) noexcept
{
#if TALVENORISCO_PART_BYTES >= 32
    LaneInts result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = mask.part[p] ? a.part[p] : b.part[p];
    return result;
#else
    return (mask & a) | (~mask & b);
#endif
}

/** std::min (a, b) in every lane: b where b < a, else a (what MINPS of b and a gives). */
forcedinline Lanes minimum (const Lanes& a, const Lanes& b) noexcept
{
#if TALVENORISCO_PART_BYTES == 64
    Lanes result;
    result.part[0] = (FloatPart)_mm512_min_ps ((__m512)b.part[0], (__m512)a.part[0]);
    return result;
#elif TALVENORISCO_PART_BYTES == 32
    Lanes result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = (FloatPart)_mm256_min_ps ((__m256)b.part[p], (__m256)a.part[p]);
    return result;
#elif defined(__SSE2__)
    Lanes result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = (FloatPart)_mm_min_ps ((__m128)b.part[p], (__m128)a.part[p]);
    return result;
#else
    return select (b < a, b, a);
#endif
}

/** std::max (a, b) in every lane: b where a < b, else a (what MAXPS of b and a gives). */
forcedinline Lanes maximum (const Lanes& a, const Lanes& b) noexcept
{
#if TALVENORISCO_PART_BYTES == 64
    Lanes result;
    result.part[0] = (FloatPart)_mm512_max_ps ((__m512)b.part[0], (__m512)a.part[0]);
    return result;
#elif TALVENORISCO_PART_BYTES == 32
    Lanes result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = (FloatPart)_mm256_max_ps ((__m256)b.part[p], (__m256)a.part[p]);
    return result;
#elif defined(__SSE2__)
    Lanes result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = (FloatPart)_mm_max_ps ((__m128)b.part[p], (__m128)a.part[p]);
    return result;
#else
    return select (a < b, b, a);
#endif
}

forcedinline Lanes absolute (const Lanes& a) noexcept
{
    return floatsFromBits (bitsOf (a) & LaneInts::broadcast (0x7fffffff));
}

forcedinline Lanes squareRoot (const Lanes& a) noexcept
{
    Lanes result;
#if TALVENORISCO_PART_BYTES == 64
    result.part[0] = (FloatPart)_mm512_sqrt_ps ((__m512)a.part[0]);
#elif TALVENORISCO_PART_BYTES == 32
    for (int p = 0; p < numParts; ++p)
        result.part[p] = (FloatPart)_mm256_sqrt_ps ((__m256)a.part[p]);
#elif defined(__SSE2__)
    for (int p = 0; p < numParts; ++p)
        result.part[p] = (FloatPart)_mm_sqrt_ps ((__m128)a.part[p]);
#else
    for (int p = 0; p < numParts; ++p)
        for (int i = 0; i < lanesPerPart; ++i)
            result.part[p][i] = __builtin_sqrtf (a.part[p][i]);
#endif
    return result;
}

/** Rounds towards zero, as a cast to int does. */
forcedinline LaneInts truncateToInts (const Lanes& a) noexcept
{
    LaneInts result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = __builtin_convertvector(a.part[p], IntPart);
    return result;
}

forcedinline Lanes toFloats (const LaneInts& a) noexcept
{
    Lanes result;
    for (int p = 0; p < numParts; ++p)
        result.part[p] = __builtin_convertvector(a.part[p], FloatPart);
    return result;
}

/** The smallest whole number at or above each lane, exact, for values from 0
    up to 2^31 (without a rounding instruction the lanes are truncated and
    raised by one where that fell short).
*/
forcedinline Lanes roundUp (const Lanes& a) noexcept
{
    Lanes result;
#if TALVENORISCO_PART_BYTES == 64
    result.part[0] =
        (FloatPart)_mm512_roundscale_ps ((__m512)a.part[0], _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
#elif TALVENORISCO_PART_BYTES == 32
    for (int p = 0; p < numParts; ++p)
        result.part[p] = (FloatPart)_mm256_ceil_ps ((__m256)a.part[p]);
#elif defined(__SSE4_1__)
    for (int p = 0; p < numParts; ++p)
        result.part[p] = (FloatPart)_mm_ceil_ps ((__m128)a.part[p]);
#else
    for (int p = 0; p < numParts; ++p)
    {
        const auto truncated =
            __builtin_convertvector(__builtin_convertvector(a.part[p], IntPart), FloatPart);
        // A true comparison is -1 in every bit: subtracting it as a float adds one.
        result.part[p] = truncated - __builtin_convertvector(truncated < a.part[p], FloatPart);
    }
#endif
    return result;
}

/** 0, 1, 2 ... 7 (or 15): each lane's own index. */
forcedinline LaneInts laneIndices() noexcept
{
    LaneInts result;
    for (int i = 0; i < numLanes; ++i)
        result.part[i / lanesPerPart][i % lanesPerPart] = i;
    return result;
}

/** The lane indices in the integer lanes of the build that a value belongs to. */
forcedinline LaneInts laneIndicesOf (const Lanes&) noexcept
{
    return laneIndices();
}

forcedinline LaneInts laneIndicesOf (const LaneInts&) noexcept
{
    return laneIndices();
}

/** Within each part, lane i takes the value of lane i ^ distance. */
template <int distance>
forcedinline FloatPart swapWithinPart (const FloatPart& a) noexcept
{
    constexpr int d = distance;
#if TALVENORISCO_PART_BYTES == 64
    return __builtin_shufflevector (a, a, 0 ^ d, 1 ^ d, 2 ^ d, 3 ^ d, 4 ^ d, 5 ^ d, 6 ^ d, 7 ^ d, 8 ^ d,
                                    9 ^ d, 10 ^ d, 11 ^ d, 12 ^ d, 13 ^ d, 14 ^ d, 15 ^ d);
#elif TALVENORISCO_PART_BYTES == 32
    return __builtin_shufflevector (a, a, 0 ^ d, 1 ^ d, 2 ^ d, 3 ^ d, 4 ^ d, 5 ^ d, 6 ^ d, 7 ^ d);
#else
    return __builtin_shufflevector (a, a, 0 ^ d, 1 ^ d, 2 ^ d, 3 ^ d);
#endif
}

/** Lane i takes the value of lane i ^ distance (distance 1, 2 or 4): within
    each channel's eight lanes.
*/
template <int distance>
forcedinline Lanes swapLanesApart (const Lanes& a) noexcept
{
    static_assert (distance == 1 || distance == 2 || distance == 4);
    Lanes result;

    for (int p = 0; p < numParts; ++p)
    {
        if constexpr (distance < lanesPerPart)
            result.part[p] = swapWithinPart<distance> (a.part[p]);
        else
            result.part[p] = a.part[p ^ (distance / lanesPerPart)];
    }

    return result;
}

/** Neighbouring lanes (0 and 1, 2 and 3, ...) change places. */
forcedinline Lanes swapNeighbours (const Lanes& a) noexcept
{
    return swapLanesApart<1> (a);
}

/** Lanes two apart (0 and 2, 1 and 3, 4 and 6, 5 and 7) change places. */
forcedinline Lanes swapPairs (const Lanes& a) noexcept
{
    return swapLanesApart<2> (a);
}

/** The lower four lanes and the upper four of each channel change places. */
forcedinline Lanes swapHalves (const Lanes& a) noexcept
{
    return swapLanesApart<4> (a);
}

#if !defined(TALVENORISCO_PAIRED_LANES)
/** Within each half of four lanes, lane i takes the value of lane i - 1 (the
    lowest lane of each half keeps its own).
*/
forcedinline Lanes shiftUpWithinHalves (const Lanes& a) noexcept
{
    Lanes result;
#if TALVENORISCO_PART_BYTES == 32
    result.part[0] = __builtin_shufflevector (a.part[0], a.part[0], 0, 0, 1, 2, 4, 4, 5, 6);
#else
    for (int p = 0; p < numParts; ++p)
        result.part[p] = __builtin_shufflevector (a.part[p], a.part[p], 0, 0, 1, 2);
#endif
    return result;
}
#endif

#undef TALVENORISCO_PART_BYTES
