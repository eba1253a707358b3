#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source package and the binary packages from it, as
# Debian builds them (dpkg-buildpackage and debhelper), in OUT_DIR: a copy
# of the source in OUT_DIR/quorvel-VERSION, and beside it the .dsc, the
# source tarball, the .debs (the game and its debug symbols), .buildinfo
# and .changes, unsigned. Needs what `tools/quickstart.sh install` installs.
# Further arguments go to dpkg-buildpackage.
#   buildpackage.sh OUT_DIR [ARGS...]      the game's .deb is the last line
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
out=$1
shift
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
tree="$out/quorvel-$version"
rm -rf "$out"
mkdir -p "$tree"
# The source as it stands: what git tracks and what it does not ignore; no build trees.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z -co --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf -) | tar -C "$tree" -xf -
else
    tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$tree" -xf -
fi
# As many jobs as the cores this process may use (dpkg's own guess counts
# every core of the machine); arguments given after win.
(cd "$tree" && dpkg-checkbuilddeps && dpkg-buildpackage -us -uc -j"$(nproc)" "$@")
ls "$out/quorvel_${version}_"*.deb
