#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the standalone application in a virtual X display that has no XSettings
# daemon, as under a plain window manager on a high-resolution screen: with
# GDK_SCALE=2, or with Xft.dpi: 192 in the X resources, the window must open at
# twice the editor's size; GDK_SCALE counts before Xft.dpi.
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

# Scratch settings, so the editor opens at 100 % of the desktop's scale.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset GDK_SCALE

# Starts the application, checks its window holds the editor at the given
# scale (the title bar adds up to 60 rows), and closes it.
expect_window_at_scale() {
    local scale="$1" what="$2"
    "$app" > "$work/app.log" 2>&1 &
    app_pid=$!
    wait_for_app_window
    echo "$what: window ${width}x${height}"
    [ "$width" -ge $((940 * scale)) ] && [ "$width" -le $((940 * scale + 20)) ] \
        || fail "$what: window width $width does not hold the editor at ${scale}x"
    [ "$height" -ge $((490 * scale)) ] && [ "$height" -le $((490 * scale + 60)) ] \
        || fail "$what: window height $height does not hold the editor at ${scale}x"
    click_close_button
    wait_for_app_exit
    [ "$status" -eq 0 ] || fail "$what: the application exited with status $status"
}

GDK_SCALE=2 expect_window_at_scale 2 "GDK_SCALE=2"

echo "Xft.dpi: 192" | xrdb -merge
grep -q '^Xft.dpi:[[:space:]]*192$' <<< "$(xrdb -query)" || fail "the X resource was not set"
expect_window_at_scale 2 "Xft.dpi: 192"
GDK_SCALE=1 expect_window_at_scale 1 "GDK_SCALE=1 before Xft.dpi: 192"

echo "PASS: without XSettings the window follows GDK_SCALE, then Xft.dpi"
