// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ParameterIds.h"
#include "engine/ReverbEngine.h"

/** The engine's settings for the twelve slots' plain values and the three
    controls outside the slots.
*/
inline EngineSettings engineSettingsFromSlots (const SlotValues& slotValues, float outputGainDb, bool freeze,
                                               bool reverse) noexcept
{
    // Each slot is picked by its enumerator and given to a field by name, so the slot order can
    // change without touching this function. A new slot needs its own line here, since nothing
    // else copies it. Values pass through unscaled and unclamped: a feedback of 1.15 arrives as
    // 1.15.
    EngineSettings settings;
    settings.preDelayMs = slotValues[predelaySlot];
    settings.size = slotValues[sizeSlot];
    settings.decay = slotValues[decaySlot];
    settings.feedback = slotValues[feedbackSlot];
    settings.diffusion = slotValues[diffusionSlot];
    settings.mix = slotValues[mixSlot];
    settings.lowCutHz = slotValues[lowCutSlot];
    settings.highCutHz = slotValues[highCutSlot];
    settings.modDepthMs = slotValues[modSlot];
    settings.warp = slotValues[warpSlot];
    settings.shimmerMix = slotValues[shimmerMixSlot];
    settings.shimmerPitchSemitones = slotValues[shimmerPitchSlot];
    // These three have no slot, so the caller supplies them beside the array.
    settings.outputGainDb = outputGainDb;
    settings.freeze = freeze;
    settings.reverse = reverse;
    return settings;
}
