#!/usr/bin/env bash
# Installs into a scratch prefix and validates the desktop entry and the
# metainfo; builds the Debian package, checks what it depends on and holds,
# then unpacks it and starts the unpacked game under Xvfb.
#   packaging.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
desktop-file-validate "$scratch/prefix/share/applications/org.quorvel.Quorvel.desktop" \
    || fail "desktop entry"
appstreamcli validate --no-net "$scratch/prefix/share/metainfo/org.quorvel.Quorvel.metainfo.xml" \
    || fail "metainfo"

(cd "$build" && cpack -G DEB -B "$scratch/pkg" >/dev/null)
deb=$(ls "$scratch"/pkg/quorvel_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = quorvel ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for need in fonts-arphic-uming libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    grep -qxF "$need" <<<"$names" || fail "Depends lacks $need"
done

expected="./usr/bin/quorvel
./usr/share/applications/org.quorvel.Quorvel.desktop
./usr/share/icons/hicolor/128x128/apps/org.quorvel.Quorvel.png
./usr/share/icons/hicolor/256x256/apps/org.quorvel.Quorvel.png
./usr/share/icons/hicolor/48x48/apps/org.quorvel.Quorvel.png
./usr/share/icons/hicolor/64x64/apps/org.quorvel.Quorvel.png
./usr/share/icons/hicolor/scalable/apps/org.quorvel.Quorvel.svg
./usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$files" = "$expected" ] || fail "file list:
$files"

dpkg-deb -x "$deb" "$scratch/root"
. "$here/xvfb.sh"
start_xvfb
"$scratch/root/usr/bin/quorvel" &
game=$!
if ! timeout 30 xdotool search --sync --onlyvisible --name '^請按選單$' >/dev/null; then
    kill "$game" 2>/dev/null || true
    fail "the unpacked game showed no menu window"
fi
kill "$game"
wait "$game" 2>/dev/null || true
echo "PASS: installed files valid, package sound, unpacked game starts"
