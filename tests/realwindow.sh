#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real-window play-through on its own Xvfb with the openbox window
# manager and its own D-Bus session, with runtime and settings folders of its
# own that go again afterwards.
#   realwindow.sh PATH_TO_QUORVEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness/session.sh"
start_x11_desktop
dbus-run-session -- /usr/bin/python3 "$here/realwindow.py" "$1" 2> >(bus_noise_filter >&2)
