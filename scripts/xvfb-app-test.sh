#!/usr/bin/env bash
# Runs the standalone application in a virtual X display: checks that its
# window opens at least as large as the editor, saves a screenshot of the
# screen, then closes the window and checks that the application exits
# cleanly, having saved its state.
# Usage: scripts/xvfb-app-test.sh <standalone executable> <screenshot.png>
set -euo pipefail

app="$1"
screenshot="$2"

fail() { echo "FAIL: $*" >&2; exit 1; }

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

"$app" > "$work/app.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 1 150); do
    window="$(xdotool search --onlyvisible --name '^Talvenorisco$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the application exited before its window appeared"
    sleep 0.2
done
[ -n "$window" ] || fail "no window named Talvenorisco appeared"

geometry="$(xwininfo -id "$window")"
width="$(awk '/Width:/ { print $2 }' <<< "$geometry")"
height="$(awk '/Height:/ { print $2 }' <<< "$geometry")"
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

# Close it as a user would, with the close button at the right end of the
# window's title bar (the framework draws it; there is no window manager).
xdotool mousemove --window "$window" $((width - 14)) 13 click 1

for _ in $(seq 1 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$app_pid" 2>/dev/null && fail "the application did not quit after its close button was clicked"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the application exited with status $status"

# On closing, the wrapper saves the plugin's state in its settings file.
settings="$HOME/.config/Talvenorisco.settings"
grep -q 'name="filterState"' "$settings" || fail "no saved state in $settings"

echo "PASS: window opened, screenshot in $screenshot, clean exit"
