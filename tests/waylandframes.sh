#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Where the frames come from natively on Wayland, and where they show: a
# headless sway, a D-Bus session, a keyboard and the game, all as an
# ordinary user (asplayer.sh), in a folder of the run's own that goes again
# afterwards, with every process the run started.
#   waylandframes.sh PATH_TO_QUORVEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness/session.sh"
. "$here/harness/asplayer.sh"
work=$(mktemp -d)
on_exit 'rm -rf "$work"'
cp "$1" "$work/quorvel"
cp -r "$here/harness" "$here/waylandframes.py" "$here/lsan.supp" "$work/"
mkdir -m 700 "$work/runtime"
lsan=${LSAN_OPTIONS:+${LSAN_OPTIONS//$here\/lsan.supp/$work/lsan.supp}}
as_player "$work" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/runtime" \
    LC_ALL=C.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="$lsan" \
    dbus-run-session -- /usr/bin/python3 "$work/waylandframes.py" "$work/quorvel"
