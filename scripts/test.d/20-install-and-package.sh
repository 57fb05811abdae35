#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Install and package stage, on the Release tree that CTest used: both install
# layouts (system-wide under a prefix, and per user), then the Debian package.
# The package is unpacked into a temporary root (dpkg -x) and used from there
# as an installed one would be: lv2ls must find the plugin on an LV2_PATH that
# points into it, and the unpacked renderer must render exactly what the one
# in the build tree does. The desktop entry and the man page are checked too,
# lintian checks the package (no errors, no warnings but overridden ones, each
# override with its reason) and lv2_validate the unpacked LV2 bundle.
set -euo pipefail
cd "$(dirname "$0")/../.."

uri="$(sed -n 's/^set (TALVENORISCO_LV2_URI "\(.*\)")$/\1/p' CMakeLists.txt)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# check_layout ROOT LV2 VST3 BIN SHARE: everything that an install lays out.
check_layout() {
    local root=$1 lv2=$2 vst3=$3 bin=$4 share=$5 path
    for path in \
        "$lv2/Talvenorisco.lv2/manifest.ttl" "$lv2/Talvenorisco.lv2/libTalvenorisco.so" \
        "$vst3/Talvenorisco.vst3/Contents/$(uname -m)-linux/Talvenorisco.so" \
        "$bin/talvenorisco" "$bin/talvenorisco-render" \
        "$share/applications/talvenorisco.desktop" \
        "$share/icons/hicolor/scalable/apps/talvenorisco.svg" \
        "$share/icons/hicolor/48x48/apps/talvenorisco.png" \
        "$share/icons/hicolor/256x256/apps/talvenorisco.png" \
        "$share/man/man1/talvenorisco-render.1.gz" "$share/man/man1/talvenorisco.1.gz"; do
        [ -s "$root/$path" ] || fail "$root/$path is missing"
    done
    [ -x "$root/$bin/talvenorisco" ] && [ -x "$root/$bin/talvenorisco-render" ] || fail "programs in $root/$bin are not executable"
}

echo "== install: system-wide layout under a prefix"
cmake --install build --prefix "$work/prefix" > /dev/null
check_layout "$work/prefix" lib/lv2 lib/vst3 bin share
[ "$(ls -A "$work/prefix" | tr '\n' ' ')" = "bin lib share " ] || fail "the prefix holds more than bin, lib and share"

echo "== install: per-user layout"
cmake --install build --component user --prefix "$work/home" > /dev/null
check_layout "$work/home" .lv2 .vst3 .local/bin .local/share

echo "== package"
rm -f build/talvenorisco_*.deb
(cd build && cpack -G DEB > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls build/talvenorisco_*.deb)"
dpkg-deb --field "$deb" Package Version Maintainer Depends Recommends
for field in Maintainer Description; do
    [ -n "$(dpkg-deb --field "$deb" "$field")" ] || fail "the package has no $field"
done
depends="$(dpkg-deb --field "$deb" Depends)"
for library in libc6 libstdc++6 libfreetype6 libasound2 libsndfile1; do
    grep -q "\b$library\b" <<< "$depends" || fail "the computed dependencies lack $library"
done

# JACK is opened at run time when present: recommended, never required.
! grep -q "jack" <<< "$depends" || fail "the package depends on a JACK library"
[ "$(dpkg-deb --field "$deb" Recommends)" = "libjack-jackd2-0 | libjack0 | pipewire-jack" ] ||
    fail "the package does not recommend a JACK library"

dpkg -x "$deb" "$work/root"
check_layout "$work/root/usr" lib/lv2 lib/vst3 bin share
for path in copyright changelog.Debian.gz; do
    [ -s "$work/root/usr/share/doc/talvenorisco/$path" ] || fail "the package has no /usr/share/doc/talvenorisco/$path"
done

echo "== lintian"
# Every override names its reason on the comment line above it.
overrides=packaging/lintian-overrides
awk '/^[^#[:space:]]/ && previous !~ /^#/ { print FILENAME ":" FNR ": override without a reason: " $0; bad = 1 }
     { previous = $0 } END { exit bad }' "$overrides" || fail "unexplained lintian overrides"
# Overridden tags are shown (O:) with their reasons; lintian's own --fail-on
# would count those as warnings too, so its report is searched instead.
lintian --fail-on none --show-overrides "$deb" > "$work/lintian.txt" 2>&1
cat "$work/lintian.txt"
! grep -q "^[EW]: " "$work/lintian.txt" || fail "lintian reports errors or warnings"

echo "== the unpacked plugin, found by lv2ls"
export LV2_PATH="$work/root/usr/lib/lv2"
lv2ls | tee "$work/lv2ls.txt"
[ "$(cat "$work/lv2ls.txt")" = "$uri" ] || fail "lv2ls does not list $uri alone"
# lv2info's report goes to a file before it is searched: piped straight into
# grep -q, lv2info can be killed by SIGPIPE once grep has its match, and with
# pipefail that reads as a failed check.
lv2info "$uri" > "$work/lv2info.txt"
grep -q "Bundle: *file://$work/root/usr/lib/lv2/Talvenorisco.lv2/" "$work/lv2info.txt" ||
    fail "lv2info does not place $uri in the unpacked bundle"
! grep -q "Author Email" "$work/lv2info.txt" || fail "lv2info shows an author mail address"
# The plugin classes are defined in the LV2 core bundle, which lilv must see too.
LV2_PATH="$LV2_PATH:/usr/lib/lv2" lv2info "$uri" > "$work/lv2info-class.txt"
grep -q "Class: *Reverb Plugin" "$work/lv2info-class.txt" || fail "lv2info does not file $uri as a reverb"
grep -q "doap:license <http://spdx.org/licenses/GPL-3.0-or-later>" "$work/root/usr/lib/lv2/Talvenorisco.lv2/dsp.ttl" ||
    fail "the bundle declares no GPL-3.0-or-later licence"

echo "== lv2_validate on the unpacked bundle"
lv2_validate "$work/root/usr/lib/lv2/Talvenorisco.lv2"/*.ttl > "$work/lv2_validate.txt" 2>&1 ||
    { cat "$work/lv2_validate.txt"; fail "lv2_validate"; }
cat "$work/lv2_validate.txt"
! grep -q "^error" "$work/lv2_validate.txt" || fail "lv2_validate reports errors"
grep -q "^Found 0 errors" "$work/lv2_validate.txt" || fail "lv2_validate does not report 0 errors"

echo "== the unpacked renderer"
render_args=(--impulse 0.5 --preset "Angelic Cathedral" --set MIX=1 --tail 1)
"$work/root/usr/bin/talvenorisco-render" "${render_args[@]}" "$work/unpacked.wav"
build/tools/render/talvenorisco-render "${render_args[@]}" "$work/built.wav"
cmp "$work/unpacked.wav" "$work/built.wav" || fail "the unpacked renderer renders differently"
echo "rendered $(stat -c %s "$work/unpacked.wav") bytes, identical to the build tree's renderer"

echo "== desktop entry, VST3 category and man page"
desktop-file-validate "$work/root/usr/share/applications/talvenorisco.desktop"
grep -qx "Exec=talvenorisco" "$work/root/usr/share/applications/talvenorisco.desktop" || fail "Exec is not talvenorisco"
grep -qx "Categories=AudioVideo;Audio;" "$work/root/usr/share/applications/talvenorisco.desktop" ||
    fail "the desktop entry is not in the audio categories"
# The VST3's category string lives in its plugin factory, inside the binary.
strings "$work/root/usr/lib/vst3/Talvenorisco.vst3/Contents/$(uname -m)-linux/Talvenorisco.so" > "$work/vst3-strings.txt"
grep -qx "Fx|Reverb" "$work/vst3-strings.txt" || fail "the VST3 is not in the Fx|Reverb category"
options_of() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
for program in talvenorisco-render talvenorisco; do
    zcat "$work/root/usr/share/man/man1/$program.1.gz" > "$work/$program.1"
    groff -man -Tutf8 -ww -z "$work/$program.1" 2> "$work/groff.txt"
    [ ! -s "$work/groff.txt" ] || { cat "$work/groff.txt"; fail "the man page of $program does not format cleanly"; }
    # The app's --help needs no display.
    env -u DISPLAY "$work/root/usr/bin/$program" --help > "$work/$program.help"
    diff <(options_of < "$work/$program.help") <(sed 's/\\-/-/g' "$work/$program.1" | options_of) ||
        fail "the man page of $program and its --help name different options (< --help, > man page)"
done

echo "install and package: all checks passed"
