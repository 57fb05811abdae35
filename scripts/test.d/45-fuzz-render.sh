#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzing stage: builds the render fuzzer in the fuzzing tree (see
# scripts/fuzz-tree.sh), writes the seed corpus of valid WAV and AIFF files of
# every sample format the renderer reads and of damaged ones, and fuzzes the
# renderer's input path (options, reading, checks, at most 0.1 s of render,
# writing) for a bounded time. A crash, a sanitizer report, an allocation
# beyond 2 GB, an input that takes over 10 s, non-finite audio or a render of
# the wrong length fails the stage; the offending input is left in build-fuzz/.
#
# Longer run: TALVENORISCO_FUZZ_SECONDS=3600 scripts/test.d/45-fuzz-render.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

# shellcheck source=../fuzz-tree.sh
source scripts/fuzz-tree.sh

build_fuzz_targets talvenorisco_render_fuzzer talvenorisco_render_corpus

echo "== libFuzzer: the renderer's input files for $fuzz_seconds s"
run_fuzzer render -max_len=65536 -timeout=10 -rss_limit_mb=2048 -dict=../fuzz/RenderInput.dict
