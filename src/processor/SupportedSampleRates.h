// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>

/** The sample rates Talvenorisco is made for: 8 kHz to 384 kHz covers every
    audio interface. The engine's memories grow with the rate (a prepared
    processor holds about 70 MB at 384 kHz), so a rate far above the range
    would grow them without bound.
*/
namespace SupportedSampleRates
{
inline constexpr double minimumHz = 8000.0;
inline constexpr double maximumHz = 384000.0;

inline bool contains (double sampleRate) noexcept
{
    return sampleRate >= minimumHz && sampleRate <= maximumHz;
}

/** The rate the processor runs at when a host hands over this one: rates above
    the range run at its top, which keeps the memory bounded and the output
    finite (the sound is then not what the host's rate would give), and NaN
    counts as no rate at all. Rates below the range are the engine's to handle:
    its stages substitute their own rate at 1000 Hz and below.
*/
inline double forProcessing (double hostSampleRate) noexcept
{
    if (std::isnan (hostSampleRate))
        return 0.0;

    return std::min (hostSampleRate, maximumHz);
}
} // namespace SupportedSampleRates
