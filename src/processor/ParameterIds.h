// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

// Every part of the program names a parameter by one of these IDs.
namespace ParamIds
{
inline constexpr const char* size = "SIZE";
inline constexpr const char* mix = "MIX";
inline constexpr const char* decay = "DECAY";
inline constexpr const char* mod = "MOD";
inline constexpr const char* diffusion = "DIFFUSION";
inline constexpr const char* shimmerMix = "SHIMMER_MIX";
inline constexpr const char* shimmerPitch = "SHIMMER_PITCH";
inline constexpr const char* shimmerPitchLock = "SHIMMER_PITCH_LOCK";
inline constexpr const char* predelay = "PREDELAY";
inline constexpr const char* feedback = "FEEDBACK";
inline constexpr const char* lowCut = "LOWCUT";
inline constexpr const char* highCut = "HIGHCUT";
inline constexpr const char* warp = "WARP";
inline constexpr const char* freeze = "FREEZE";
inline constexpr const char* outGain = "OUTGAIN";
inline constexpr const char* reverse = "REVERSE";

inline constexpr const char* predelayRnd = "PREDELAY_RND";
inline constexpr const char* sizeRnd = "SIZE_RND";
inline constexpr const char* decayRnd = "DECAY_RND";
inline constexpr const char* feedbackRnd = "FEEDBACK_RND";
inline constexpr const char* diffusionRnd = "DIFFUSION_RND";
inline constexpr const char* mixRnd = "MIX_RND";
inline constexpr const char* lowCutRnd = "LOWCUT_RND";
inline constexpr const char* highCutRnd = "HIGHCUT_RND";
inline constexpr const char* modRnd = "MOD_RND";
inline constexpr const char* warpRnd = "WARP_RND";
inline constexpr const char* shimmerMixRnd = "SHIMMER_MIX_RND";
inline constexpr const char* shimmerPitchRnd = "SHIMMER_PITCH_RND";
} // namespace ParamIds

/** The twelve randomizable parameters, in the order shared by the randomizer
    bank, the engine's effective values, the published live values, the
    factory presets and the editor's rows of knobs and faders.
*/
enum Slot
{
    predelaySlot = 0,
    sizeSlot,
    decaySlot,
    feedbackSlot,
    diffusionSlot,
    mixSlot,
    lowCutSlot,
    highCutSlot,
    modSlot,
    warpSlot,
    shimmerMixSlot,
    shimmerPitchSlot,
    numSlots
};

/** Plain values of the twelve slots for one block, in each parameter's own units. */
using SlotValues = std::array<float, numSlots>;

inline constexpr std::array<const char*, numSlots> slotParamIds{
    ParamIds::predelay,  ParamIds::size, ParamIds::decay,      ParamIds::feedback,
    ParamIds::diffusion, ParamIds::mix,  ParamIds::lowCut,     ParamIds::highCut,
    ParamIds::mod,       ParamIds::warp, ParamIds::shimmerMix, ParamIds::shimmerPitch};

inline constexpr std::array<const char*, numSlots> slotAmountIds{
    ParamIds::predelayRnd,  ParamIds::sizeRnd, ParamIds::decayRnd,      ParamIds::feedbackRnd,
    ParamIds::diffusionRnd, ParamIds::mixRnd,  ParamIds::lowCutRnd,     ParamIds::highCutRnd,
    ParamIds::modRnd,       ParamIds::warpRnd, ParamIds::shimmerMixRnd, ParamIds::shimmerPitchRnd};
