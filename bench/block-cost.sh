#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions of every block of talvenorisco_block_cost's scripted session
# (48 kHz, blocks of 64), exact and repeatable: callgrind collects only while
# the processor processes a block and dumps its counters after each one; the
# dumps' totals go back to the program, which prints the distribution and the
# costliest blocks with what happened at them.
# Usage: bench/block-cost.sh   (needs scripts/dev-build talvenorisco_block_cost)
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/bench/talvenorisco_block_cost
out=${CALLGRIND_OUT:-build/bench/callgrind}
mkdir -p "$out"
dumps="$out/callgrind.blocks.out"

valgrind --tool=callgrind --collect-atstart=no --dump-instr=no --combine-dumps=yes \
    --callgrind-out-file="$dumps" "$bench" 2>/dev/null
# One dump per block, then the one at exit (nothing collected since the last block).
awk '/^summary:/ { print $2 }' "$dumps" | sed '$d' > "$out/block-costs.txt"
rm -f "$dumps"
"$bench" --costs "$out/block-costs.txt"
