#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the standalone application in a virtual X display: checks that its
# window opens at least as large as the editor, saves a screenshot of the
# screen, then closes the window and checks that the application exits
# cleanly, having saved its state.
# Usage: scripts/xvfb-app-test.sh <standalone executable> <screenshot.png>
set -euo pipefail

app="$1"
screenshot="$2"

fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=app-window.sh
source "$(dirname "$0")/app-window.sh"

[ -x "$app" ] || fail "no standalone executable at $app (build Talvenorisco_Standalone first)"

# Run inside a virtual display of our own.
if [ -z "${TALVENORISCO_IN_XVFB:-}" ]; then
    TALVENORISCO_IN_XVFB=1 exec "$(dirname "$0")/with-xvfb.sh" "$0" "$@"
fi

work="$(mktemp -d)"
app_pid=""

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The wrapper keeps its settings in the home folder: use a scratch one.
export HOME="$work"
# The editor's own settings (its zoom) and presets too, at the desktop's plain scale.
export XDG_CONFIG_HOME="$work/config"
unset GDK_SCALE
unset XDG_DATA_HOME

"$app" > "$work/app.log" 2>&1 &
app_pid=$!

wait_for_app_window
left="$(awk '/Absolute upper-left X:/ { print $4 }' <<< "$geometry")"
top="$(awk '/Absolute upper-left Y:/ { print $4 }' <<< "$geometry")"
echo "window $window: ${width}x${height} at ${left},${top}"
[ "$width" -ge 940 ] && [ "$height" -ge 490 ] || fail "window ${width}x${height} is smaller than the editor"

# Give the editor time to paint, then photograph the screen.
sleep 1
import -window root "$screenshot"

# The editor fills the bottom of the window: its background shows at its lower left corner.
pixel="$(convert "$screenshot" -format "%[hex:p{$((left + 5)),$((top + height - 5))}]" info:)"
echo "editor background pixel: $pixel"
[ "${pixel:0:6}" = "100A12" ] || fail "expected the editor's background 100A12 at its lower left, found $pixel"

# Close it as a user would.
click_close_button
wait_for_app_exit
[ "$status" -eq 0 ] || fail "the application exited with status $status"

# On closing, the wrapper saves the plugin's state in its settings file.
settings="$HOME/.config/Talvenorisco.settings"
grep -q 'name="filterState"' "$settings" || fail "no saved state in $settings"

echo "PASS: window opened, screenshot in $screenshot, clean exit"
