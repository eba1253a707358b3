#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The benchmark natively on Wayland: the game against the naive peer in a
# headless sway and a headless KWin side by side (bench/waybench.py), as an
# ordinary user (sway will not run as root), with the programs copied into a
# folder of the run's own that goes again afterwards.
#   bench/waybench.sh BUILD_DIR [SECONDS_PER_PLAY [REPETITIONS]]
# WAYBENCH_COMPOSITORS and WAYBENCH_TRACE_PRESSES pass on to waybench.py;
# with WAYBENCH_KEEP naming a folder, the traces (and the screen, where a
# play could not reach the window it measures) are kept there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/../tests
build=$(cd "$1" && pwd)
. "$tests/harness/session.sh"
. "$tests/harness/asplayer.sh"
work=$(mktemp -d)
on_exit 'rm -rf "$work"'
cp "$build/quorvel" "$build/bench/naivepeer" "$here/waybench.py" "$here/cpucost.py" "$here/wakeups.py" \
   "$work/"
cp -r "$tests/harness" "$work/"
mkdir -m 700 "$work/runtime"
if [ -n "${WAYBENCH_KEEP:-}" ]; then
    mkdir -p "$WAYBENCH_KEEP"
    on_exit 'cp "$work"/runtime/*.strace "$work"/runtime/*.wayland "$work"/runtime/*.png "$WAYBENCH_KEEP"/ 2>/dev/null || true'
fi
as_player "$work" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/runtime" \
    LC_ALL=C.UTF-8 ${WAYBENCH_COMPOSITORS:+WAYBENCH_COMPOSITORS=$WAYBENCH_COMPOSITORS} \
    ${WAYBENCH_TRACE_PRESSES:+WAYBENCH_TRACE_PRESSES=$WAYBENCH_TRACE_PRESSES} \
    dbus-run-session -- /usr/bin/python3 "$work/waybench.py" "$work/quorvel" "$work/naivepeer" "${2:-20}" "${3:-5}" \
    2> >(grep --line-buffered -v -E 'dbus-daemon|SpiRegistry|qt\.accessibility\.atspi' >&2)
