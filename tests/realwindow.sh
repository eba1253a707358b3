#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real-window play-through on its own Xvfb and D-Bus session, with
# a runtime folder of its own that goes again afterwards.
#   realwindow.sh PATH_TO_QUORVEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR NO_AT_BRIDGE=0
on_exit 'rm -rf "$XDG_RUNTIME_DIR"'
start_xvfb
dbus-run-session -- /usr/bin/python3 "$here/realwindow.py" "$1" 2> >(grep -v -E 'dbus-daemon|SpiRegistry' >&2)
