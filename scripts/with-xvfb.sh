#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a fresh virtual X display. A bare X server has no window
# manager, so the window-manager atoms the framework looks up do not exist yet
# and an X error would end a program that has no error handler of its own (a
# test, unlike the standalone application): the atoms are created first, as a
# window manager would. Usage: scripts/with-xvfb.sh <command> [args...]
# TALVENORISCO_XVFB_SCREEN sets the screen (default 1280x800x24).
set -euo pipefail

work="$(mktemp -d)"
xvfb_pid=""

cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# -noreset keeps the atoms when their creator disconnects.
exec 3> "$work/display"
Xvfb -displayfd 3 -noreset -screen 0 "${TALVENORISCO_XVFB_SCREEN:-1280x800x24}" -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-

for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

python3 - <<'PY'
import ctypes

xlib = ctypes.cdll.LoadLibrary ("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p (xlib.XOpenDisplay (None))

for name in ("WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
             "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_PING",
             "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE",
             "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WORKAREA"):
    xlib.XInternAtom (display, name.encode(), 0)

xlib.XCloseDisplay (display)
PY

"$@"
