#!/usr/bin/env bash
# Runs the standalone application in a virtual X display that has no XSettings
# daemon but Xft.dpi: 192 in its X resources, as under a plain window manager
# on a high-resolution screen: the window must open at twice the editor's size.
# Usage: scripts/xvfb-app-scale-test.sh <standalone executable>
set -euo pipefail

app="$1"

fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=app-window.sh
source "$(dirname "$0")/app-window.sh"

[ -x "$app" ] || fail "no standalone executable at $app (build Talvenorisco_Standalone first)"

# Run inside a virtual display of our own, large enough for the doubled window.
if [ -z "${TALVENORISCO_IN_XVFB:-}" ]; then
    TALVENORISCO_IN_XVFB=1 TALVENORISCO_XVFB_SCREEN=2560x1600x24 exec "$(dirname "$0")/with-xvfb.sh" "$0" "$@"
fi

work="$(mktemp -d)"
app_pid=""

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Scratch settings; no GDK_SCALE, so the X resource is what counts.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset GDK_SCALE

echo "Xft.dpi: 192" | xrdb -merge
xrdb -query | grep -q '^Xft.dpi:[[:space:]]*192$' || fail "the X resource was not set"

"$app" > "$work/app.log" 2>&1 &
app_pid=$!

wait_for_app_window
echo "window $window: ${width}x${height}"
[ "$width" -ge 1880 ] && [ "$width" -le 1900 ] || fail "window width $width is not twice the editor's 940"
[ "$height" -ge 980 ] && [ "$height" -le 1060 ] || fail "window height $height is not twice the editor's 490 plus the title bar"

click_close_button
wait_for_app_exit
[ "$status" -eq 0 ] || fail "the application exited with status $status"

echo "PASS: with Xft.dpi 192 and no XSettings the window opened at ${width}x${height}"
