#!/usr/bin/env bash
# Runs the real-window play-through on its own Xvfb and D-Bus session.
#   realwindow.sh PATH_TO_QUORVEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
start_xvfb
export NO_AT_BRIDGE=0 XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
dbus-run-session -- /usr/bin/python3 "$here/realwindow.py" "$1" 2> >(grep -v -E 'dbus-daemon|SpiRegistry|XDG_RUNTIME_DIR' >&2)
