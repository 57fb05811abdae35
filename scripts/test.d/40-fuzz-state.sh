#!/usr/bin/env bash
# Fuzzing stage: builds the state fuzzer with clang, libFuzzer and
# AddressSanitizer in its own tree (build-fuzz/, one more compile of the
# framework), writes the seed corpus of real and malformed blobs and fuzzes
# setStateInformation for a bounded time. A crash, a sanitizer report, a
# rejected blob that changes a parameter or non-finite audio fails the stage;
# the offending input is left in build-fuzz/ as crash-*.
#
# Longer run: TALVENORISCO_FUZZ_SECONDS=3600 scripts/test.d/40-fuzz-state.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

tree=build-fuzz
seconds="${TALVENORISCO_FUZZ_SECONDS:-60}"

if [ ! -f "$tree/CMakeCache.txt" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS="-fsanitize=address,fuzzer-no-link -g" \
        -DCMAKE_CXX_FLAGS="-fsanitize=address,fuzzer-no-link -g" \
        -DTALVENORISCO_FUZZ=ON -DTALVENORISCO_BUILD_BENCH=OFF > /dev/null
fi

nice cmake --build "$tree" -j2 --target talvenorisco_state_fuzzer talvenorisco_state_corpus

seeds="$tree/state-seeds"
corpus="$tree/state-corpus"
rm -rf "$seeds"
mkdir -p "$corpus"
"$tree/fuzz/talvenorisco_state_corpus" "$seeds"

echo "== libFuzzer: setStateInformation for $seconds s"
cd "$tree"
ASAN_OPTIONS="detect_leaks=0" ./fuzz/talvenorisco_state_fuzzer -max_total_time="$seconds" -max_len=16384 \
    -timeout=10 -print_final_stats=1 state-corpus state-seeds 2>&1 | grep -v "^#[0-9].*\(NEW\|REDUCE\|pulse\)"
