#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source package and the game's packages from it, as
# Debian builds them (the in-process suites run during the build); checks
# them as Debian checks packages: lintian on the .changes (the .dsc and every
# .deb), the fields, the files, no RUNPATH, hardening, debug symbols apart;
# builds the packages again under other conditions and compares them byte
# for byte; installs the build into a scratch prefix as one user would and
# validates the desktop entry and the metainfo; then unpacks the package
# and starts the game from the unpacked desktop entry's Exec line under Xvfb.
#   packaging.sh SOURCE_DIR SCRATCH_DIR VERSION     VERSION the changelog's, as CMake read it
set -euo pipefail
source=$(cd "$1" && pwd)
out=$2
version=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness/session.sh"
scratch=$(mktemp -d)
on_exit 'rm -rf "$scratch"'
fail() { echo "FAIL: $*" >&2; exit 1; }
say() { echo "packaging: $*"; }

say "building the source package and the packages of $version in $out"
bash "$source/tools/buildpackage.sh" "$out" >"$scratch/build.log" 2>&1 \
    || { tail -40 "$scratch/build.log"; fail "package build"; }
grep -E '^(100% tests passed|[0-9]+% tests passed)' "$scratch/build.log" || fail "the build ran no tests"
deb=$(tail -n 1 "$scratch/build.log")
for made in "quorvel_$version.dsc" "quorvel_$version.tar.xz" "quorvel-dbgsym_${version}_amd64.deb" \
            "quorvel_${version}_amd64.buildinfo" "quorvel_${version}_amd64.changes"; do
    [ -f "$out/$made" ] || fail "no $made"
done

say "lintian on the .changes, the .dsc and the packages"
# Pedantic and informational notes are shown, errors and warnings fail.
TMPDIR="$scratch" lintian --info --display-info --pedantic --tag-display-limit 0 \
    "$out/quorvel_${version}_amd64.changes" 2>&1 | grep -v -E '^running with root privileges' \
    | tee "$scratch/lintian.txt" || true
if grep -E '^[EW]: ' "$scratch/lintian.txt"; then
    fail "lintian reports errors or warnings"
fi

say "checking the package $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = quorvel ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Homepage)" = https://quorvel.org/ ] || fail "Homepage: $(dpkg-deb -f "$deb" Homepage)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
# Debian 13 names the Qt core library for its 64-bit time ABI.
for need in fonts-arphic-uming qt6-qpa-plugins qt6-wayland qt6-translations-l10n libqt6widgets6 libqt6gui6 \
        'libqt6core6(t64)?' libc6 'libstdc\+\+6'; do
    grep -qxE "$need" <<<"$names" || fail "Depends lacks $need"
done
# As dpkg counts: each file's size in KiB rounded up, one for each directory
# or link, and one for the control folder.
expected_size=$(dpkg-deb -c "$deb" | awk '{ if ($1 ~ /^-/) s += int(($3 + 1023) / 1024); else s += 1 } END { print s + 1 }')
[ "$(dpkg-deb -f "$deb" Installed-Size)" = "$expected_size" ] \
    || fail "Installed-Size $(dpkg-deb -f "$deb" Installed-Size), the files make $expected_size"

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
dpkg-deb -x "$deb" "$scratch/root"
dynamic=$(readelf -d "$scratch/root/usr/games/quorvel")
if grep -E 'RPATH|RUNPATH' <<<"$dynamic"; then fail "the game carries a run path"; fi
grep -q 'BIND_NOW' <<<"$dynamic" && grep -q 'PIE' <<<"$dynamic" || fail "not hardened: $dynamic"
sections=$(readelf -S "$scratch/root/usr/games/quorvel")
if grep -q '\.debug_info' <<<"$sections"; then fail "debug symbols left in the game"; fi
symbols=$(dpkg-deb -c "$out/quorvel-dbgsym_${version}_amd64.deb")
grep -q '/usr/lib/debug/.build-id/.*\.debug$' <<<"$symbols" || fail "no debug symbols in the -dbgsym package"

say "the packages again, elsewhere, with umask 002, in another locale and time zone, without the tests"
again="$scratch/elsewhere/deeper"
(umask 002; export LANG=zh_TW.UTF-8 TZ=Asia/Taipei HOME="$scratch/home" DEB_BUILD_OPTIONS=nocheck
 bash "$source/tools/buildpackage.sh" "$again" -b -j2 >"$scratch/again.log" 2>&1) \
    || { tail -40 "$scratch/again.log"; fail "second package build"; }
for made in "quorvel_${version}_amd64.deb" "quorvel-dbgsym_${version}_amd64.deb"; do
    first=$(sha256sum <"$out/$made") second=$(sha256sum <"$again/$made")
    [ "$first" = "$second" ] || fail "$made differs between the two builds"
    echo "${first%% *}  $made, both builds"
done

say "installing the build into a scratch prefix, checking the desktop entry and the metainfo"
cmake --install "$out/quorvel-$version/obj-"* --prefix "$scratch/prefix" >/dev/null
entry="$scratch/prefix/share/applications/org.quorvel.Quorvel.desktop"
desktop-file-validate "$entry" || fail "desktop entry"
grep -qxF "Exec=$scratch/prefix/games/quorvel" "$entry" || fail "Exec line of a prefix install: $(grep ^Exec "$entry")"
appstreamcli validate --no-net "$scratch/prefix/share/metainfo/org.quorvel.Quorvel.metainfo.xml" \
    || fail "metainfo"

say "starting the unpacked game from its desktop entry"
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
echo "PASS: source package built, lintian-clean, reproducible; installed files valid; unpacked game starts"
