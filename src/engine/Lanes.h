// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <juce_core/juce_core.h>

/** The eight-lane types for code outside the engine's inner loop (the
    stages' own per-sample calls and their tests). The inner loop has its own
    copies, one per instruction set (LaneTypes.inl, included by each
    EngineKernel*.cpp).
*/
namespace lanes_generic
{
#include "LaneTypes.inl"
} // namespace lanes_generic

using Lanes = lanes_generic::Lanes;
using LaneInts = lanes_generic::LaneInts;

// The same operations on a single float, so that one template of a stage's
// arithmetic serves one value and eight lanes alike.

forcedinline int32_t bitsOf (float a) noexcept
{
    int32_t bits;
    std::memcpy (&bits, &a, sizeof (bits));
    return bits;
}

forcedinline float floatsFromBits (int32_t bits) noexcept
{
    float a;
    std::memcpy (&a, &bits, sizeof (a));
    return a;
}

forcedinline float select (bool condition, float a, float b) noexcept
{
    return condition ? a : b;
}

forcedinline int32_t select (bool condition, int32_t a, int32_t b) noexcept
{
    return condition ? a : b;
}

forcedinline float minimum (float a, float b) noexcept
{
    return b < a ? b : a;
}

forcedinline float maximum (float a, float b) noexcept
{
    return a < b ? b : a;
}

forcedinline float absolute (float a) noexcept
{
    return std::abs (a);
}

forcedinline float squareRoot (float a) noexcept
{
    return std::sqrt (a);
}

forcedinline float roundUp (float a) noexcept
{
    return std::ceil (a);
}

forcedinline int32_t truncateToInts (float a) noexcept
{
    return (int32_t)a;
}

forcedinline float toFloats (int32_t a) noexcept
{
    return (float)a;
}

forcedinline uint32_t shiftLeft (uint32_t a, int bits) noexcept
{
    return a << bits;
}

forcedinline uint32_t shiftRightLogical (uint32_t a, int bits) noexcept
{
    return a >> bits;
}

forcedinline float toFloats (uint32_t a) noexcept
{
    return (float)a;
}

forcedinline int32_t shiftLeft (int32_t a, int bits) noexcept
{
    return (int32_t)((uint32_t)a << bits);
}

forcedinline int32_t shiftRightLogical (int32_t a, int bits) noexcept
{
    return (int32_t)((uint32_t)a >> bits);
}

/** A phase in [0, 2) brought back into [0, 1), for a float or eight lanes. */
template <typename Value>
forcedinline Value wrapUnit (const Value& x) noexcept
{
    return select (x >= 1.0f, x - 1.0f, x);
}

/** std::clamp (x, low, high) for a float or eight lanes. */
template <typename Value>
forcedinline Value clampLanes (const Value& x, const Value& low, const Value& high) noexcept
{
    return select (x < low, low, select (high < x, high, x));
}
