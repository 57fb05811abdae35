#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Crash safety of the standalone application, in a virtual X display: it is
# started again and again; each time its window (and with it the editor) is
# hidden and shown while it runs and a preset arrow is clicked, then the
# application is either closed with its close button (it must exit cleanly and
# save the new state) or killed outright. Its settings file must stay valid
# XML after every cycle and the next start must come up normally.
#
# More cycles: TALVENORISCO_APP_CYCLES=50 scripts/test.d/60-standalone-editor-cycles.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

app="build/Talvenorisco_artefacts/Release/Standalone/Talvenorisco"
cycles="${TALVENORISCO_APP_CYCLES:-4}"

fail() { echo "FAIL: ${cycle:+cycle $cycle: }$*" >&2; exit 1; }

# shellcheck source=../app-window.sh
source scripts/app-window.sh

[ -x "$app" ] || fail "no standalone executable at $app (build Talvenorisco_Standalone first)"

if [ -z "${TALVENORISCO_IN_XVFB:-}" ]; then
    TALVENORISCO_IN_XVFB=1 exec scripts/with-xvfb.sh "$0" "$@"
fi

work="$(mktemp -d)"
app_pid=""

cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The wrapper keeps its settings under the home folder: use a scratch one.
export HOME="$work"
# The editor's own settings (its zoom) and presets too, at the desktop's plain scale.
export XDG_CONFIG_HOME="$work/config"
unset GDK_SCALE
unset XDG_DATA_HOME
settings="$HOME/.config/Talvenorisco.settings"

settings_are_valid_xml() {
    python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' "$settings"
}

saved_state() {
    python3 -c 'import sys, xml.etree.ElementTree as E
for v in E.parse(sys.argv[1]).getroot().iter("VALUE"):
    if v.get("name") == "filterState": print(v.get("val"))' "$settings"
}

last_state=""

for cycle in $(seq 1 "$cycles"); do
    "$app" > "$work/app-$cycle.log" 2>&1 &
    app_pid=$!
    wait_for_app_window

    # Hide and show the window with its editor a few times while it runs.
    for _ in 1 2 3; do
        xdotool windowunmap --sync "$window"
        sleep 0.2
        xdotool windowmap --sync "$window"
        sleep 0.3
    done

    # The next-preset arrow of the editor, which fills the bottom of the window;
    # clicked once per cycle number, so every cycle ends on another preset.
    xdotool mousemove --window "$window" 678 $((height - 490 + 34))
    for _ in $(seq 1 "$cycle"); do
        xdotool click 1
        sleep 0.2
    done
    sleep 0.5
    kill -0 "$app_pid" 2>/dev/null || fail "the application died while its window was hidden and shown"

    if [ $((cycle % 2)) -eq 1 ]; then
        click_close_button
        wait_for_app_exit
        [ "$status" -eq 0 ] || fail "the application exited with status $status"
        settings_are_valid_xml || fail "$settings is not valid XML after a clean exit"
        state="$(saved_state)"
        [ -n "$state" ] || fail "no saved state in $settings"
        [ "$state" != "$last_state" ] || fail "the clicked preset did not reach the saved state"
        last_state="$state"
        echo "cycle $cycle: closed cleanly, state saved"
    else
        kill -KILL "$app_pid"
        wait_for_app_exit
        settings_are_valid_xml || fail "$settings is not valid XML after the application was killed"
        echo "cycle $cycle: killed, settings still valid"
    fi
done

echo "PASS: $cycles start-up cycles with the editor hidden and shown; settings file valid throughout"
