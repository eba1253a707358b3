#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the game on a headless KWin on Wayland with Xwayland (plasma.py), as
# a Plasma session starts programs: its variables, its own runtime, settings
# and data folders and its own session bus, all gone again afterwards with
# every process the run started.
#   plasma.sh PATH_TO_QUORVEL PATH_TO_PLAIN_QT_PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness/session.sh"
entry=$(ls "$here"/../data/*.desktop.in)
app_id=$(basename "$entry" .desktop.in)
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/config" XDG_CACHE_HOME="$XDG_RUNTIME_DIR/cache"
export XDG_DATA_HOME="$XDG_RUNTIME_DIR/data"
export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# What the bus starts on demand carries this, and goes with the run.
export QUORVEL_RUN="plasma-$$"
on_exit 'end_marked "$QUORVEL_RUN"; rm -rf "$XDG_RUNTIME_DIR"'
dbus-run-session -- /usr/bin/python3 "$here/plasma.py" "$1" "$2" "$app_id" \
    2> >(bus_noise_filter >&2)
