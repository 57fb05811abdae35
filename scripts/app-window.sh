# SPDX-License-Identifier: GPL-3.0-or-later
# Shared steps of the scripts that drive the standalone application in a
# virtual display. Source it after defining fail() and starting the
# application with its pid in app_pid.

# Waits for the application's window; sets window, width and height.
wait_for_app_window() {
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
}

# Clicks the close button at the right end of the window's title bar (the
# framework draws it; there is no window manager).
click_close_button() {
    xdotool mousemove --window "$window" $((width - 14)) 13 click 1
}

# Waits up to 10 s for the application to quit; sets status to its exit code.
wait_for_app_exit() {
    for _ in $(seq 1 50); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the application did not quit"
    status=0
    wait "$app_pid" 2>/dev/null || status=$?
    app_pid=""
}
