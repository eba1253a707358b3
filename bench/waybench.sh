#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The benchmark natively on Wayland: the game against the naive peer in a
# headless sway, as an ordinary user (sway will not run as root), with the
# programs copied into a folder of the run's own that goes again afterwards.
#   bench/waybench.sh BUILD_DIR [SECONDS_PER_PLAY [REPETITIONS]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/../tests
build=$(cd "$1" && pwd)
. "$tests/harness/session.sh"
. "$tests/harness/asplayer.sh"
work=$(mktemp -d)
on_exit 'rm -rf "$work"'
cp "$build/quorvel" "$build/bench/naivepeer" "$here/waybench.py" "$here/cpucost.py" \
   "$work/"
cp -r "$tests/harness" "$work/"
mkdir -m 700 "$work/runtime"
as_player "$work" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/runtime" \
    LC_ALL=C.UTF-8 dbus-run-session -- /usr/bin/python3 "$work/waybench.py" "$work/quorvel" "$work/naivepeer" \
    "${2:-20}" "${3:-5}"
