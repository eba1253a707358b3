#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game as its Debian package ships it (Debian's hardening flags,
# the game in /usr/games, stripped) in BUILD_DIR, and makes the package
# there. Needs the packages that `tools/quickstart.sh install` installs.
#   buildpackage.sh BUILD_DIR      the package's path is the last line
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=$1
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DQUORVEL_DEBIAN_PACKAGE=ON -DBUILD_TESTING=OFF
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/quorvel_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/quorvel_*.deb
