#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzing stage: builds the state fuzzer in the fuzzing tree (see
# scripts/fuzz-tree.sh), writes the seed corpus of real and malformed blobs and
# fuzzes setStateInformation for a bounded time. A crash, a sanitizer report, a
# rejected blob that changes a parameter or non-finite audio fails the stage;
# the offending input is left in build-fuzz/ as crash-*.
#
# Longer run: TALVENORISCO_FUZZ_SECONDS=3600 scripts/test.d/40-fuzz-state.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

# shellcheck source=../fuzz-tree.sh
source scripts/fuzz-tree.sh

build_fuzz_targets talvenorisco_state_fuzzer talvenorisco_state_corpus

echo "== libFuzzer: setStateInformation for $fuzz_seconds s"
run_fuzzer state -max_len=16384 -timeout=10
