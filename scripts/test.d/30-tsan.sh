#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ThreadSanitizer stage: builds the concurrency test in its own tree
# (build-tsan/, everything instrumented, one more compile of the framework)
# and runs it. The audio thread processes without pause while the message
# thread opens and closes editors, applies presets, saves and restores state
# and moves parameters; any reported data race fails the stage.
#
# More rounds: TALVENORISCO_CONCURRENCY_ROUNDS=200 scripts/test.d/30-tsan.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

tree=build-tsan

# clang: GCC's load-time selected (ifunc) function clones that the engine uses
# for its eight-lane loops run before the sanitizer's runtime is ready.
if [ ! -f "$tree/CMakeCache.txt" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVENORISCO_TSAN=ON \
        -DTALVENORISCO_BUILD_BENCH=OFF > /dev/null
fi

nice cmake --build "$tree" -j2 --target talvenorisco_concurrency_tests

echo "== ThreadSanitizer: concurrency test"
TSAN_OPTIONS="halt_on_error=1 abort_on_error=0 exitcode=66 second_deadlock_stack=1" \
    "$tree/tests/reliability/talvenorisco_concurrency_tests"
