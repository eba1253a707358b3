#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the screen-reader play-through on its own Xvfb with openbox and its
# own D-Bus session, Orca prepared as orca.sh says. All of it, and every
# process it started, goes again afterwards.
#   screenreader.sh PATH_TO_QUORVEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness/session.sh"
. "$here/harness/orca.sh"
start_x11_desktop
prepare_orca
# Orca asks Qt of windows already gone (qt.accessibility.atspi warnings).
dbus-run-session -- bash -c 'gsettings set org.gnome.desktop.interface toolkit-accessibility true &&
    exec /usr/bin/python3 "$0" "$1"' "$here/screenreader.py" "$1" \
    2> >(bus_noise_filter 'qt\.accessibility\.atspi' >&2)
