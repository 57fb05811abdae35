#pragma once

/** Marks a function whose loops over arrays of eight vectorise, so that GCC
    also builds an AVX2 version (eight floats, or eight integers for the sine's
    quadrant masks, per instruction instead of four) and picks it at load time
    on processors that have AVX2. That target brings no fused multiply-add,
    and every operation rounds lane by lane as before, so both versions give
    bit-identical results.
*/
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define TALVENORISCO_EIGHT_LANES __attribute__ ((target_clones ("avx2", "default")))
#else
#define TALVENORISCO_EIGHT_LANES
#endif
