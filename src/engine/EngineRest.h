// SPDX-License-Identifier: GPL-3.0-or-later
// The stages of a rest that move on in lanes, in the lane types of one
// instruction set: included by ReverbEngine.cpp (the generic build) and by
// EngineKernelAvx2.cpp after its lane types. As with the sample loop, the
// templates are instantiated on each build's own lane types
// (tests/engine/kernel-symbols.sh).

#pragma once

#include "ReverbEngine.h"

template <typename LanesType>
void ReverbEngine::skipLaneStages (int numSamples) noexcept
{
    lineLfos.skip<LanesType> (numSamples);
    tape.skip<LanesType> (numSamples);
    shimmerHeads.skip<LanesType> (numSamples);
}

template <typename LanesType>
void skipEngineLaneStages (ReverbEngine& engine, int numSamples) noexcept
{
    engine.skipLaneStages<LanesType> (numSamples);
}
