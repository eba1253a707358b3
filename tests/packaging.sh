#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game as the Debian package builds it, in a tree of its own;
# installs it into a scratch prefix and validates the desktop entry and the
# metainfo; builds the package and checks it with lintian, what it depends
# on and what it holds; then unpacks it and starts the game from the
# unpacked desktop entry's Exec line under Xvfb.
#   packaging.sh SOURCE_DIR PACKAGE_BUILD_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
build=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
scratch=$(mktemp -d)
on_exit 'rm -rf "$scratch"'
fail() { echo "FAIL: $*" >&2; exit 1; }
say() { echo "packaging: $*"; }

say "building the game as packaged (hardened, /usr/games) in $build"
bash "$source/tools/buildpackage.sh" "$build" >"$scratch/build.log" 2>&1 \
    || { tail -30 "$scratch/build.log"; fail "package build"; }
deb=$(tail -n 1 "$scratch/build.log")

say "installing into a scratch prefix, checking the desktop entry and the metainfo"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
entry="$scratch/prefix/share/applications/org.quorvel.Quorvel.desktop"
desktop-file-validate "$entry" || fail "desktop entry"
grep -qxF "Exec=$scratch/prefix/games/quorvel" "$entry" || fail "Exec line of a prefix install: $(grep ^Exec "$entry")"
appstreamcli validate --no-net "$scratch/prefix/share/metainfo/org.quorvel.Quorvel.metainfo.xml" \
    || fail "metainfo"

say "checking the package $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = quorvel ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
# Debian 13 names the Qt core library for its 64-bit time ABI.
for need in fonts-arphic-uming qt6-qpa-plugins qt6-wayland qt6-translations-l10n libqt6widgets6 libqt6gui6 \
        'libqt6core6(t64)?' libc6 'libstdc\+\+6'; do
    grep -qxE "$need" <<<"$names" || fail "Depends lacks $need"
done

expected="./usr/games/quorvel
./usr/share/applications/org.quorvel.Quorvel.desktop
./usr/share/doc/quorvel/changelog.gz
./usr/share/doc/quorvel/copyright
./usr/share/icons/hicolor/128x128/apps/org.quorvel.Quorvel.png
./usr/share/icons/hicolor/256x256/apps/org.quorvel.Quorvel.png
./usr/share/icons/hicolor/48x48/apps/org.quorvel.Quorvel.png
./usr/share/icons/hicolor/64x64/apps/org.quorvel.Quorvel.png
./usr/share/icons/hicolor/scalable/apps/org.quorvel.Quorvel.svg
./usr/share/man/man6/quorvel.6.gz
./usr/share/man/zh_TW/man6/quorvel.6.gz
./usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$files" = "$expected" ] || fail "file list:
$files"

say "lintian"
# Pedantic and informational notes are shown, errors and warnings fail.
TMPDIR="$scratch" lintian --info --display-info --pedantic --tag-display-limit 0 "$deb" 2>&1 | tee "$scratch/lintian.txt" \
    | grep -v -E '^running with root privileges' || true
if grep -E '^[EW]: ' "$scratch/lintian.txt"; then
    fail "lintian reports errors or warnings"
fi

say "unpacking it and starting the game from its desktop entry"
dpkg-deb -x "$deb" "$scratch/root"
exec_line=$(sed -n 's/^Exec=//p' "$scratch/root/usr/share/applications/org.quorvel.Quorvel.desktop")
[ "$exec_line" = /usr/games/quorvel ] || fail "Exec line: $exec_line"
start_xvfb
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$scratch/root$exec_line" &
game=$!
on_exit 'kill $game 2>/dev/null || true'
if ! timeout 30 xdotool search --sync --onlyvisible --name '^請按選單$' >/dev/null; then
    fail "the unpacked game showed no menu window"
fi
echo "PASS: installed files valid, package sound and lintian-clean, unpacked game starts"
