// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's sample loop for any processor: eight lanes in two 128-bit
// vectors where the processor has them, one by one otherwise.

#include "ReverbEngine.h"

namespace kernel_generic
{
#include "LaneTypes.inl"

/** A channel pair's tanks as sixteen lanes. */
namespace pairs
{
#define TALVENORISCO_PAIRED_LANES
#include "LaneTypes.inl"
#undef TALVENORISCO_PAIRED_LANES
} // namespace pairs
} // namespace kernel_generic

#include "EngineKernel.h"

engine_kernels::Kernel engine_kernels::genericKernel() noexcept
{
    return &runEngineSamples<kernel_generic::pairs::Lanes>;
}
