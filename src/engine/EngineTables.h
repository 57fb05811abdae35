// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

/** Fixed geometry of the reverb: the tank's eight lines, their in-loop
    diffusers, dampers and LFOs, the input diffusers and the shimmer heads.
*/
namespace EngineTables
{
inline constexpr int numLines = 8;
inline constexpr int numInputDiffusers = 4;

/** Nominal delay of line i in ms: size * lineMsPerSize[i] + lineOffsetMs[i]. */
inline constexpr std::array<float, numLines> lineMsPerSize{29.3f, 37.1f, 43.7f, 53.3f,
                                                           61.9f, 71.3f, 79.7f, 89.1f};
inline constexpr std::array<float, numLines> lineOffsetMs{0.113f, 0.197f, 0.311f, 0.433f,
                                                          0.521f, 0.631f, 0.743f, 0.857f};

/** Each line's damping corners are the LOWCUT and HIGHCUT values times this spread. */
inline constexpr std::array<float, numLines> dampingSpread{0.982f, 1.015f, 0.991f, 1.021f,
                                                           0.988f, 1.011f, 0.979f, 1.025f};

/** In-loop diffuser delays in ms; they do not scale with SIZE. */
inline constexpr std::array<float, numLines> loopDiffuserDelayMs{9.7f,  11.3f, 13.1f, 14.9f,
                                                                 16.3f, 17.9f, 19.7f, 21.1f};

inline constexpr std::array<float, numLines> lineLfoRatesHz{0.11f, 0.17f, 0.23f, 0.29f,
                                                            0.37f, 0.41f, 0.47f, 0.53f};

/** Input diffuser delays in ms, in signal order: row 0 for even channels, row 1 for odd ones. */
inline constexpr std::array<std::array<float, numInputDiffusers>, 2> inputDiffuserDelayMs{{
    {4.71f, 8.39f, 12.91f, 19.13f},
    {5.17f, 7.93f, 13.73f, 18.47f},
}};

// Shimmer heads: crossfade windows, detune added to SHIMMER_PITCH, start phases and noise seeds.
inline constexpr std::array<float, numLines> shimmerWindowMs{143.7f, 151.1f, 163.3f, 173.9f,
                                                             181.1f, 191.7f, 199.3f, 211.3f};
inline constexpr std::array<float, numLines> shimmerDetuneSemitones{-0.061f, 0.043f, -0.083f, 0.079f,
                                                                    -0.037f, 0.091f, -0.071f, 0.053f};
inline constexpr std::array<float, numLines> shimmerInitialPhase{0.0f, 0.125f, 0.25f, 0.375f,
                                                                 0.5f, 0.625f, 0.75f, 0.875f};
inline constexpr std::array<uint32_t, numLines> shimmerSeeds{
    0x13579BDFu, 0x2468ACE0u, 0x369CF258u, 0x48AE159Du, 0x5B1739E1u, 0x6D395AF3u, 0x7F5B7C15u, 0x8E1D9F37u};

/** 1 / sqrt (8): the Hadamard mix's normalisation and the input injection gain. */
inline constexpr float invSqrt8 = 0.35355338f;

/** The loop gain never exceeds this, whatever DECAY and the drive give. */
inline constexpr float maxLoopGain = 1.35f;

/** Below this shimmer amount the heads stay out of the loop. */
inline constexpr float shimmerThreshold = 1.0e-4f;

/** Blend angle per unit of shimmer amount: at full shimmer the loop keeps
    cos (1.12) of each line and takes sin (1.12) of its head.
*/
inline constexpr float shimmerAnglePerAmount = 1.12f;

/** The mix law's loudness lift: dry (1 - m)(1 + 0.35 m), wet m (1 + 0.35 (1 - m)),
    0.5875 each at m = 0.5.
*/
inline constexpr float mixLawLift = 0.35f;

/** The frozen loop's soft clip: unity up to the knee, then bending towards knee + headroom. */
inline constexpr float frozenClipKnee = 0.9f;
inline constexpr float frozenClipHeadroom = 0.095f;

/** SIZE, MOD, MIX and DECAY glide per sample with this time constant. */
inline constexpr float parameterSmoothingSeconds = 0.025f;

/** Ramp lengths of the output gain and of the freeze amount. */
inline constexpr double outputGainRampSeconds = 0.02;
inline constexpr double freezeRampSeconds = 0.04;

/** The ranges of SIZE and MOD the lines must serve. */
inline constexpr float maxSize = 20.0f;
inline constexpr float maxModDepthMs = 5.0f;

/** Memory sizes: every all-pass diffuser, the pre-delay's longest delay. */
inline constexpr double diffuserMemorySeconds = 0.05;
inline constexpr float maxPreDelayMs = 250.0f;
} // namespace EngineTables
