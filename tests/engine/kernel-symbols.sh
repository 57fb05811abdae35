#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The AVX2 and AVX-512 builds of the engine's sample loop must keep to
# themselves: any shared (weak) definition one of them exports could be picked
# by the linker for the other builds too, which would then run instructions
# the processor may not have. Every weak symbol of each such object must
# belong to its kernel's own namespace.
# Usage: kernel-symbols.sh <static library holding the kernel objects>
set -euo pipefail

archive="$1"
listing=$(nm -C --defined-only "$archive" 2>/dev/null)

check() # object file name, namespace
{
    local symbols stray
    symbols=$(echo "$listing" |
        awk -v object="$1:" '$0 == object { inside = 1; next } /^$/ { inside = 0 } inside && $2 ~ /^[WVu]$/')

    [ -n "$symbols" ] || { echo "no weak symbols found for $1 in $archive" >&2; exit 1; }

    stray=$(echo "$symbols" | grep -v "$2" | grep -v "DW.ref.__gxx_personality_v0" || true)

    if [ -n "$stray" ]; then
        echo "$1 exports shared definitions built for its instruction set:" >&2
        echo "$stray" >&2
        exit 1
    fi

    echo "$1: $(echo "$symbols" | wc -l) weak symbols, all in $2"
}

check EngineKernelAvx2.cpp.o kernel_avx2
check EngineKernelAvx512.cpp.o kernel_avx512
