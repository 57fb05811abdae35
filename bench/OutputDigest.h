// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

/** FNV-1a over the bits of output samples: equal digests mean bit-identical output. */
namespace output_digest
{
inline constexpr uint64_t start = 0xCBF29CE484222325ull;

inline void add (uint64_t& digest, const float* samples, size_t count)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (samples);

    for (size_t i = 0; i < sizeof (float) * count; ++i)
        digest = (digest ^ bytes[i]) * 0x100000001B3ull;
}
} // namespace output_digest
