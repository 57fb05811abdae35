#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plugin validators on the built VST3 bundle: pluginval at strictness level 10
# in a virtual X display (its editor tests open windows), once per fixed seed,
# each run covering 44.1, 48 and 96 kHz with blocks of 1, 64, 480, 512 and 4096
# samples; then Steinberg's VST3 validator on the bundle folder. Any failure
# fails the stage; the full logs are kept in build/validators/.
#
# The validators are looked for in ../shared/tools/validators/ beside the
# repository (TALVENORISCO_VALIDATORS names another folder). Where neither is
# there, as on a user's machine, the stage says so and skips; under CI (CI set)
# a missing validator fails the stage unless TALVENORISCO_SKIP_VALIDATORS=1
# says to skip it.
set -euo pipefail
cd "$(dirname "$0")/../.."

validators="${TALVENORISCO_VALIDATORS:-../shared/tools/validators}"
pluginval="$validators/pluginval"
vst3_validator="$validators/vst3-validator"
bundle="build/Talvenorisco_artefacts/Release/VST3/Talvenorisco.vst3"
logs="build/validators"
seeds=(0x729ea6 0x1 0x2a)

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ ! -e "$pluginval" ] && [ ! -e "$vst3_validator" ]; then
    if [ -n "${CI:-}" ] && [ "${TALVENORISCO_SKIP_VALIDATORS:-}" != 1 ]; then
        fail "no plugin validators in $validators under CI (TALVENORISCO_SKIP_VALIDATORS=1 skips this stage)"
    fi
    echo "SKIP: no plugin validators in $validators (pluginval comes from its GitHub releases,"
    echo "      the VST3 validator from Steinberg's VST3 SDK); this stage did not run"
    exit 0
fi

[ -x "$pluginval" ] || fail "$pluginval is missing or not executable"
[ -x "$vst3_validator" ] || fail "$vst3_validator is missing or not executable"
[ -d "$bundle" ] || fail "no VST3 bundle at $bundle (build Talvenorisco_VST3 first)"

if [ -z "${TALVENORISCO_IN_XVFB:-}" ]; then
    TALVENORISCO_IN_XVFB=1 exec scripts/with-xvfb.sh "$0" "$@"
fi

mkdir -p "$logs"

# One run takes about 15 s here; the limits only end a run that hangs.
for seed in "${seeds[@]}"; do
    log="$logs/pluginval-$seed.log"
    echo "== pluginval, strictness 10, seed $seed"
    status=0
    timeout 15m "$pluginval" --strictness-level 10 --random-seed "$seed" \
        --sample-rates 44100,48000,96000 --block-sizes 1,64,480,512,4096 \
        --timeout-ms 300000 --validate "$bundle" > "$log" 2>&1 || status=$?
    grep -E '^(Random seed|!!!|FAILED|SUCCESS|FAILURE)' "$log" || true
    [ "$status" -eq 0 ] || fail "pluginval failed with seed $seed (exit status $status); see $log"
    [ "$(tail -n 1 "$log")" = SUCCESS ] || fail "pluginval did not report SUCCESS with seed $seed; see $log"
done

log="$logs/vst3-validator.log"
echo "== VST3 validator"
status=0
timeout 15m "$vst3_validator" "$bundle" > "$log" 2>&1 || status=$?
grep -E '^Result:' "$log" || true
[ "$status" -eq 0 ] || fail "the VST3 validator failed (exit status $status); see $log"
grep -qE '^Result: [0-9]+ tests passed, 0 tests failed' "$log" || fail "the VST3 validator reported failures; see $log"

echo "PASS: pluginval with seeds ${seeds[*]} and the VST3 validator"
