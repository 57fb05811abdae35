// SPDX-License-Identifier: GPL-3.0-or-later
// The stages of a rest that move on in lanes, in the lane types of one
// instruction set: included by ReverbEngine.cpp (the generic build) and by
// EngineKernelAvx2.cpp after its lane types. As with the sample loop, the
// templates are instantiated on each build's own lane types
// (tests/engine/kernel-symbols.sh).

#pragma once

#include <cstring>

#include "ReverbEngine.h"

template <typename LanesType>
void ReverbEngine::skipLaneStages (int numSamples) noexcept
{
    // The SIZE, MOD, MIX and DECAY glides side by side, each exactly as the
    // sample loop steps it, until they stand still: a glide that eight steps
    // left where it was would stay there.
    using Glides = float __attribute__ ((vector_size (4 * sizeof (float))));
    const auto& settings = lastSettings;
    const Glides targets{settings.size, settings.modDepthMs, settings.mix, settings.decay};
    Glides glides{smoothedSize, smoothedModDepth, smoothedMix, smoothedDecay};

    const auto glide = [this, &targets] (const Glides& values) { return glided (values, targets); };
    int remaining = numSamples;

    for (; remaining >= 8; remaining -= 8)
    {
        const Glides before = glides;

        for (int k = 0; k < 8; ++k)
            glides = glide (glides);

        if (std::memcmp (&before, &glides, sizeof (glides)) == 0)
            break;
    }

    // The last few steps, unless the glides stand still.
    if (remaining < 8)
        for (; remaining > 0; --remaining)
            glides = glide (glides);

    smoothedSize = glides[0];
    smoothedModDepth = glides[1];
    smoothedMix = glides[2];
    smoothedDecay = glides[3];

    lineLfos.skip<LanesType> (numSamples);
    tape.skip<LanesType> (numSamples);
    shimmerHeads.skip<LanesType> (numSamples);
    saturator.skip<LanesType> (numSamples);
}

template <typename LanesType>
void skipEngineLaneStages (ReverbEngine& engine, int numSamples) noexcept
{
    engine.skipLaneStages<LanesType> (numSamples);
}
