#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Wayland play-through: a headless sway, a D-Bus session, a keyboard
# and the game, all as an ordinary user (asplayer.sh), since sway will not
# run as root. What the user runs is copied into a folder of the run's own
# (the user cannot read the build tree), and that folder goes again
# afterwards, with every process the run started.
#   wayland.sh PATH_TO_QUORVEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness/session.sh"
. "$here/harness/asplayer.sh"
game=$1
entry=$(ls "$here"/../data/*.desktop.in)
app_id=$(basename "$entry" .desktop.in)

work=$(mktemp -d)
on_exit 'rm -rf "$work"'
cp "$game" "$work/quorvel"
cp -r "$here/harness" "$here/wayland.py" "$here/lsan.supp" "$work/"
mkdir -m 700 "$work/runtime"
[ -z "${QUORVEL_SHOTS:-}" ] || mkdir "$work/shots"
# A sanitizer build reads its suppressions from the copy.
lsan=${LSAN_OPTIONS:+${LSAN_OPTIONS//$here\/lsan.supp/$work/lsan.supp}}
run=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
     ${QUORVEL_SHOTS:+QUORVEL_SHOTS="$work/shots"} ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="$lsan"
     dbus-run-session -- /usr/bin/python3 "$work/wayland.py" "$work/quorvel" "$app_id")

status=0
as_player "$work" "${run[@]}" || status=$?
[ -z "${QUORVEL_SHOTS:-}" ] || { mkdir -p "$QUORVEL_SHOTS"; cp "$work"/shots/* "$QUORVEL_SHOTS"/; }
exit $status
