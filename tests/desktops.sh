#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the menu window's rules (desktops.py) under one X11 window manager,
# on its own Xvfb and D-Bus session, with runtime and settings folders of
# its own that go again afterwards.
#   desktops.sh PATH_TO_QUORVEL PATH_TO_PLAIN_QT_PROGRAM openbox|kwin_x11|xfwm4|fluxbox
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness/session.sh"
if [ "${1:-}" != --in-session ]; then
    # KWin and xfwm4 keep their settings on the session bus.
    exec dbus-run-session -- bash "$0" --in-session "$@" 2> >(bus_noise_filter >&2)
fi
shift
game=$1 plain=$2 wm=$3
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/config" XDG_CACHE_HOME="$XDG_RUNTIME_DIR/cache"
on_exit 'rm -rf "$XDG_RUNTIME_DIR"'
start_xvfb
# What the session bus starts for the window manager needs the display too.
dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_CACHE_HOME 2>/dev/null || true
start_window_manager "$wm"
/usr/bin/python3 "$here/desktops.py" "$game" "$plain" "$wm"
