#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The benchmark in a real X server: starts its own Xvfb with openbox and a
# D-Bus session, as the real-window test does, and plays the game, the
# naive peer, the floor and the busy-polling game there in turn
# (bench/xbench.py), and the game again with the Orca screen reader
# listening where it is installed.
#   bench/xbench.sh BUILD_DIR [SECONDS_PER_PLAY [REPETITIONS]]
# Run it on an otherwise idle machine; with the defaults it takes about
# twenty minutes. Five repetitions keep the game/peer median within about
# 0.02 from one run to the next.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
. "$here/../tests/harness/session.sh"
. "$here/../tests/harness/orca.sh"
start_x11_desktop
# With Orca installed, the game is also played with it listening.
if command -v orca >/dev/null; then
    prepare_orca
fi
dbus-run-session -- /usr/bin/python3 "$here/xbench.py" "$build" "${2:-20}" "${3:-5}" \
    2> >(bus_noise_filter 'qt\.accessibility\.atspi' >&2)
