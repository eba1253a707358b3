#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real-window play-through on its own Xvfb with the openbox window
# manager and its own D-Bus session, with runtime and settings folders of its
# own that go again afterwards.
#   realwindow.sh PATH_TO_QUORVEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR NO_AT_BRIDGE=0
export XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/config" XDG_CACHE_HOME="$XDG_RUNTIME_DIR/cache"
on_exit 'rm -rf "$XDG_RUNTIME_DIR"'
start_xvfb
start_openbox
dbus-run-session -- /usr/bin/python3 "$here/realwindow.py" "$1" 2> >(grep -v -E 'dbus-daemon|SpiRegistry' >&2)
