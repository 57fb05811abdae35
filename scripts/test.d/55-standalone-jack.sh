#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The standalone app on JACK, with no display: a private JACK server (dummy
# driver, its own server name "talvenorisco-test", so a user's server is never
# touched) runs the app headless beside the project's JACK probe
# (tests/app/JackProbe.cpp), which plays a known signal into the app's ports
# Talvenorisco:in_1/in_2 and records Talvenorisco:out_1/out_2. The signal and
# the comparisons use Debian's Python with numpy (/usr/bin/python3).
#  (a) With a sound where nothing moves by itself (MOD, WARP, SHIMMER_MIX and
#      every randomizer at 0, FEEDBACK 0.4) the recording equals the
#      renderer's output for the same input and sound, sample for sample.
#  (b) Factory preset 3 modulates its tank (MOD, shimmer, randomizers), and
#      its modulation starts at another moment in the app than in the
#      renderer: the dry sound and early reflections agree, the modulated tail
#      is another take of the same diffuse field. So the two must agree in
#      loudness within 3 dB in every 250 ms window, and in their whole energy
#      within 0.5 dB (measured: at most 1.9 dB and 0.1 dB).
#  (c) SIGTERM ends the app within a second with code 0, leaving a valid
#      settings file; the state it saved (--save-state) renders the same as the
#      state it was started with. --connect connects to the system's ports.
# Skips (with a SKIP line) only where the JACK server cannot start.
set -euo pipefail
cd "$(dirname "$0")/../.."

app="build/Talvenorisco_artefacts/Release/Standalone/Talvenorisco"
probe="build/tests/app/talvenorisco-jack-probe"
render="build/tools/render/talvenorisco-render"
rate=48000
tail_seconds=1.5

fail() { echo "FAIL: $*" >&2; exit 1; }

for program in "$app" "$probe" "$render"; do
    [ -x "$program" ] || fail "no $program (build Talvenorisco_Standalone, talvenorisco-jack-probe and talvenorisco-render)"
done

work="$(mktemp -d)"
jackd_pid=""
app_pid=""
probe_pid=""

# jackd is stopped with SIGTERM so that it leaves the machine's JACK server
# registry: a killed server keeps its slot there until a server of the same
# name starts again (hence one fixed name), and the registry holds eight.
stop_jackd() {
    kill -TERM "$jackd_pid" 2>/dev/null || return 0
    for _ in $(seq 1 50); do
        kill -0 "$jackd_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$jackd_pid" 2>/dev/null || true
}

cleanup() {
    for pid in "$probe_pid" "$app_pid"; do
        [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
    done
    [ -n "$jackd_pid" ] && stop_jackd
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# No display, a scratch home for the app's settings, and the private server.
unset DISPLAY WAYLAND_DISPLAY
export HOME="$work/home"
mkdir -p "$HOME"
export JACK_DEFAULT_SERVER="talvenorisco-test"
export JACK_NO_AUDIO_RESERVATION=1
settings="$HOME/.config/Talvenorisco.settings"

# Synchronous mode: each cycle waits until every client has run, so a busy
# machine delays cycles instead of dropping one client's cycle (which would
# shift the app's output against the recording); a slow client is not dropped
# before 10 s.
echo "== private JACK server '$JACK_DEFAULT_SERVER' (dummy driver, $rate Hz, 256 frames, synchronous)"
jackd --no-realtime --sync --timeout 10000 --name "$JACK_DEFAULT_SERVER" \
    -d dummy -r "$rate" -p 256 -C 2 -P 2 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 1 50); do
    jack_lsp > /dev/null 2>&1 && break
    kill -0 "$jackd_pid" 2>/dev/null || break
    sleep 0.1
done
if ! jack_lsp > /dev/null 2>&1; then
    sed 's/^/  jackd: /' "$work/jackd.log"
    echo "SKIP: the JACK server cannot start here"
    exit 0
fi

# start_app ARGS...: the app, headless on JACK, in the background.
start_app() {
    "$app" --headless --audio-type JACK "$@" > "$work/app.log" 2>&1 &
    app_pid=$!
}

# stop_app: SIGTERM; the app must be gone within a second, with code 0.
stop_app() {
    kill -TERM "$app_pid"
    for _ in $(seq 1 20); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        cat "$work/app.log"
        fail "the app still runs a second after SIGTERM"
    fi
    local code=0
    wait "$app_pid" || code=$?
    app_pid=""
    [ "$code" -eq 0 ] || { cat "$work/app.log"; fail "the app exited with code $code after SIGTERM"; }
}

# play_through NAME APP_ARGS...: the probe plays input.wav through the app and
# records NAME.wav; the app keeps running afterwards.
play_through() {
    local name=$1
    shift
    "$probe" talvenorisco-probe "$work/input.wav" "$work/$name.wav" "$tail_seconds" > "$work/probe.log" 2>&1 &
    probe_pid=$!
    for _ in $(seq 1 100); do
        grep -q '^ready$' "$work/probe.log" && break
        sleep 0.05
    done
    grep -q '^ready$' "$work/probe.log" || { cat "$work/probe.log"; fail "the probe did not start"; }
    start_app --device talvenorisco-probe "$@"
    local code=0
    wait "$probe_pid" || code=$?
    probe_pid=""
    [ "$code" -eq 0 ] || { cat "$work/probe.log" "$work/app.log"; fail "the probe failed"; }
    grep '^recorded' "$work/probe.log"
    kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log"; fail "the app ended by itself"; }
}

echo "== input: noise burst, impulse and sine burst, 1 s at $rate Hz"
/usr/bin/python3 - "$work/input.wav" "$rate" <<'PYTHON'
import struct, sys
import numpy as np
path, rate = sys.argv[1], int(sys.argv[2])
rng = np.random.default_rng(18)
signal = np.zeros((rate, 2), dtype=np.float32)
signal[:rate // 10] = rng.uniform(-0.25, 0.25, (rate // 10, 2))
signal[rate // 2, 0] = 0.5
t = np.arange(rate // 10) / rate
signal[int(0.6 * rate):int(0.7 * rate), 1] = 0.3 * np.sin(2 * np.pi * 440 * t)
data = signal.tobytes()
with open(path, "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
    f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, rate, rate * 8, 8, 32))
    f.write(b"data" + struct.pack("<I", len(data)) + data)
PYTHON

still=(--set MOD=0 --set WARP=0 --set SHIMMER_MIX=0 --set FEEDBACK=0.4)
for id in PREDELAY SIZE DECAY FEEDBACK DIFFUSION MIX LOWCUT HIGHCUT MOD WARP SHIMMER_MIX SHIMMER_PITCH; do
    still+=(--set "${id}_RND=0")
done
"$render" --impulse 0.1 "${still[@]}" --save-state "$work/still.state" "$work/unused.wav" > /dev/null

echo "== (a) a sound where nothing moves by itself: the recording equals the render"
play_through still --state "$work/still.state" --save-state "$work/saved.state"
grep -q "running headless on JACK device 'talvenorisco-probe'" "$work/app.log" || { cat "$work/app.log"; fail "the app does not report its JACK device"; }
# The probe waited for Talvenorisco:in_N and out_N to be wired to its ports.
"$render" "$work/input.wav" --state "$work/still.state" --tail "$tail_seconds" "$work/still-render.wav" > /dev/null
tests/app/compare_recordings.py exact "$work/still.wav" "$work/still-render.wav" > "$work/exact.txt" ||
    { cat "$work/exact.txt"; fail "the app's output differs from the renderer's"; }
cat "$work/exact.txt"
offset="$(sed -n 's/^offset \([0-9]*\) samples.*/\1/p' "$work/exact.txt")"

echo "== (c) SIGTERM: a clean exit, a valid settings file and a saved state that sounds the same"
stop_app
python3 -c 'import sys, xml.etree.ElementTree as et
values = {e.get("name"): e.get("val") for e in et.parse(sys.argv[1]).getroot().iter("VALUE")}
sys.exit(0 if values.get("filterState") else "the settings file keeps no filterState")' "$settings" ||
    fail "$settings is not a valid settings file"
"$render" "$work/input.wav" --state "$work/saved.state" --tail "$tail_seconds" "$work/saved-render.wav" > /dev/null
cmp "$work/saved-render.wav" "$work/still-render.wav" || fail "the saved state renders differently from the state the app started with"
echo "exit within a second, settings file valid, saved state renders identically"

echo "== (b) factory preset 3: loudness within 3 dB (250 ms windows) and energy within 0.5 dB of the render"
play_through preset3 --preset 3
stop_app
"$render" "$work/input.wav" --preset 3 --tail "$tail_seconds" "$work/preset3-render.wav" > /dev/null
tests/app/compare_recordings.py envelope "$work/preset3.wav" "$work/preset3-render.wav" "$offset" 3 0.5 ||
    fail "preset 3 differs from the render by more than the bound"

echo "== --connect: the ports connect to the system's capture and playback ports"
start_app --connect
# connected_to PORT PEER: jack_lsp's report goes to a file before it is searched.
connected_to() {
    jack_lsp -c "$1" > "$work/connections.txt" 2>&1 || true
    grep -qx "   $2" "$work/connections.txt"
}
for _ in $(seq 1 100); do
    connected_to Talvenorisco:out_2 system:playback_2 && break
    sleep 0.05
done
for pair in "in_1 system:capture_1" "in_2 system:capture_2" "out_1 system:playback_1" "out_2 system:playback_2"; do
    read -r port peer <<< "$pair"
    connected_to "Talvenorisco:$port" "$peer" || { cat "$work/app.log"; fail "Talvenorisco:$port is not connected to $peer"; }
done
stop_app

echo "standalone on JACK: all checks passed"
