# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the fuzzing stages (scripts/test.d/40-fuzz-state.sh and
# 45-fuzz-render.sh). Their fuzzers live in one tree, build-fuzz/, compiled
# with clang 14, libFuzzer and AddressSanitizer (one more compile of the
# framework, shared by both). Each run is bounded by TALVENORISCO_FUZZ_SECONDS
# (60 by default); the corpus grows in build-fuzz/<name>-corpus and an
# offending input is left in build-fuzz/ as crash-*, timeout-* or oom-*.

fuzz_tree=build-fuzz
fuzz_seconds="${TALVENORISCO_FUZZ_SECONDS:-60}"

# Configures the tree once and builds the given targets in it.
build_fuzz_targets() {
    if [ ! -f "$fuzz_tree/CMakeCache.txt" ]; then
        CC=clang-14 CXX=clang++-14 cmake -S . -B "$fuzz_tree" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_C_FLAGS="-fsanitize=address,fuzzer-no-link -g" \
            -DCMAKE_CXX_FLAGS="-fsanitize=address,fuzzer-no-link -g" \
            -DTALVENORISCO_FUZZ=ON -DTALVENORISCO_BUILD_BENCH=OFF > /dev/null
    fi

    local targets=()
    for target in "$@"; do targets+=(--target "$target"); done
    nice cmake --build "$fuzz_tree" -j2 "${targets[@]}"
}

# run_fuzzer NAME [libFuzzer options...]: writes the seeds of NAME with its
# corpus writer, then fuzzes for fuzz_seconds with the corpus and the seeds.
run_fuzzer() {
    local name="$1"
    shift
    local seeds="$fuzz_tree/$name-seeds"
    rm -rf "$seeds"
    mkdir -p "$fuzz_tree/$name-corpus"
    "$fuzz_tree/fuzz/talvenorisco_${name}_corpus" "$seeds"

    (
        cd "$fuzz_tree"
        ASAN_OPTIONS="detect_leaks=0" "./fuzz/talvenorisco_${name}_fuzzer" -max_total_time="$fuzz_seconds" \
            -print_final_stats=1 "$@" "$name-corpus" "$name-seeds" 2>&1 |
            grep -v "^#[0-9].*\(NEW\|REDUCE\|pulse\)"
    )
}
