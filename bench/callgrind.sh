#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions per stereo frame of every factory preset, exact and repeatable:
# valgrind's callgrind counts only the block loop of talvenorisco_bench (its
# instrumentation is switched on around that loop alone). Writes one
# callgrind.presetN.out per preset and a per-function profile of each into the
# output folder. Usage: bench/callgrind.sh [seconds of audio, default 2]
# Needs a built bench: scripts/dev-build talvenorisco_bench. With STAGES=1 it
# also writes stages.presetN.txt, the instructions of each stage of the sample
# loop (bench/stages.py; needs a build configured with
# -DTALVENORISCO_KERNEL_LINE_INFO=ON). With IDLE=S it measures a silent
# track instead (talvenorisco_bench --idle S: S seconds of silence after a
# burst, untimed, then silence) and names its files idle.presetN.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-2}
bench=build/bench/talvenorisco_bench
out=${CALLGRIND_OUT:-build/bench/callgrind}
mkdir -p "$out"

# The bench renders whole blocks of 512 frames at 48 kHz.
frames=$(awk -v s="$seconds" 'BEGIN { f = int(s * 48000 + 0.5); print int((f + 511) / 512) * 512 }')

printf '%-28s %14s %12s\n' preset instructions 'per frame'
for preset in 0 1 2 3 4 5 6 7; do
    file="$out/${IDLE:+idle.}callgrind.preset$preset.out"
    line=$(valgrind --tool=callgrind --instr-atstart=no ${STAGES:+--dump-instr=yes} --callgrind-out-file="$file" \
        "$bench" --seconds "$seconds" --repeats 1 --preset "$preset" ${IDLE:+--idle "$IDLE"} 2>/dev/null | sed -n 2p || true)
    name=$(echo "$line" | cut -c1-28)
    total=$(awk '/^totals:/ { print $2; exit }' "$file")
    printf '%-28s %14s %12.0f\n' "$name" "$total" "$(awk -v t="$total" -v f="$frames" 'BEGIN { print t / f }')"
    # (head closes the pipe early: the annotator's broken pipe is no failure)
    callgrind_annotate --inclusive=no "$file" 2>/dev/null | head -40 > "$out/${IDLE:+idle.}profile.preset$preset.txt" || true

    if [ -n "${STAGES:-}" ]; then
        bench/stages.py "$file" "$bench" "$frames" > "$out/stages.preset$preset.txt"
    fi
done
