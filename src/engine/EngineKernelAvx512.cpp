// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's sample loop for processors with AVX-512 F and VL: the AVX2
// code on the same 256-bit vectors, with twice the registers to keep the two
// interleaved tank halves of a sample out of memory, and mask registers for
// the lane selections. This file alone is compiled with these flags (see
// Sources.cmake); without fused multiply-add every lane rounds as the other
// builds do, so all give the same output. Like the AVX2 build it must export
// no shared inline function (checked on its object file by the tests).

#include "ReverbEngine.h"

#if defined(__AVX512F__) && defined(__AVX512VL__)

namespace kernel_avx512
{
#include "LaneTypes.inl"

/** A channel pair's tanks as sixteen lanes. */
namespace pairs
{
#define TALVENORISCO_PAIRED_LANES
#include "LaneTypes.inl"
#undef TALVENORISCO_PAIRED_LANES
} // namespace pairs
} // namespace kernel_avx512

#include "EngineKernel.h"

engine_kernels::Kernel engine_kernels::avx512Kernel() noexcept
{
    const bool supported = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("avx512f") &&
                           __builtin_cpu_supports ("avx512vl");
    return supported ? &runEngineSamples<kernel_avx512::pairs::Lanes> : nullptr;
}

#else

engine_kernels::Kernel engine_kernels::avx512Kernel() noexcept
{
    return nullptr;
}

#endif
