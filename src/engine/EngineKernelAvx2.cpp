// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's sample loop for processors with AVX2: eight lanes in one
// 256-bit register, and gathered loads for the delay reads; and the stages a
// rest moves on in lanes (EngineRest.h). This file alone is compiled for
// AVX2 (-mavx2, see Sources.cmake); without fused
// multiply-add every lane rounds as the generic build does, so both give the
// same output. Whatever it compiles must stay inside it: a check of its
// object file (by the tests) fails if it exports any shared inline function
// that the generic code could end up calling.

#include "ReverbEngine.h"

#if defined(__AVX2__)

namespace kernel_avx2
{
#include "LaneTypes.inl"

/** A channel pair's tanks as sixteen lanes. */
namespace pairs
{
#define TALVENORISCO_PAIRED_LANES
#include "LaneTypes.inl"
#undef TALVENORISCO_PAIRED_LANES
} // namespace pairs
} // namespace kernel_avx2

#include "EngineKernel.h"
#include "EngineRest.h"

engine_kernels::Kernel engine_kernels::avx2Kernel() noexcept
{
    return __builtin_cpu_supports ("avx2") ? &runEngineSamples<kernel_avx2::pairs::Lanes> : nullptr;
}

engine_kernels::RestKernel engine_kernels::avx2RestKernel() noexcept
{
    return __builtin_cpu_supports ("avx2") ? &skipEngineLaneStages<kernel_avx2::Lanes> : nullptr;
}

#else

engine_kernels::Kernel engine_kernels::avx2Kernel() noexcept
{
    return nullptr;
}

engine_kernels::RestKernel engine_kernels::avx2RestKernel() noexcept
{
    return nullptr;
}

#endif
