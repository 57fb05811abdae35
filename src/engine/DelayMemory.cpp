// SPDX-License-Identifier: GPL-3.0-or-later
#include "DelayMemory.h"

#include <algorithm>

namespace
{
/** The scan, which the compiler vectorises for the instruction set it is built for. */
forcedinline uint32_t largestBitsOf (const float* values, int numValues) noexcept
{
    uint32_t largest = 0;

#pragma GCC unroll 4
    for (int i = 0; i < numValues; ++i)
        largest = std::max (largest, (uint32_t)bitsOf (values[i]) & 0x7fffffffu);

    return largest;
}

#if defined(__x86_64__)
// On x86-64 also built for AVX2, which runs where the processor has it
// (integer maxima give the same result on any build). Looked up once, when
// the program loads: a plain flag, not a function the loader resolves, which
// would run before a sanitizer's runtime is ready.
__attribute__ ((target ("avx2"))) uint32_t largestBitsWithAvx2 (const float* values, int numValues) noexcept
{
    return largestBitsOf (values, numValues);
}

const bool processorHasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
#endif
} // namespace

uint32_t largestMagnitudeBits (const float* values, int numValues) noexcept
{
#if defined(__x86_64__)
    if (processorHasAvx2)
        return largestBitsWithAvx2 (values, numValues);
#endif

    return largestBitsOf (values, numValues);
}

void copyGuardsAcrossRows (float* written, int rowStride, int numRows, int position, int length,
                           int framesAfterEnd) noexcept
{
    for (int r = 0; r < numRows; ++r)
    {
        float* sample = written + r * rowStride;

        if (position < framesAfterEnd)
            sample[length] = *sample;

        if (position == length - 1)
            sample[-length] = *sample;
    }
}
