// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Delays (in samples) that move as modulated reads do, and worse: every
    stretch of 350 samples glides at a rate of its own (0.003, 0.4 or 0.9
    samples per sample, upwards on even lanes and downwards on odd ones, so
    that reads stay, move on by one frame or by two) and jumps back at its
    end; from sample 4000 on, the lanes also wobble unevenly. Lane i starts
    at base + 5 i.
*/
inline float movingDelay (int sample, int lane, float base)
{
    constexpr float rates[]{0.003f, 0.4f, 0.9f};
    const float rate = rates[(sample / 350) % 3] * (lane % 2 == 0 ? 1.0f : -1.0f);
    const float wobble = sample > 4000 ? (float)(lane % 3) * 0.7f * (float)(sample % 11) : 0.0f;
    return base + 5.0f * (float)lane + rate * (float)(sample % 350) + wobble;
}
