#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the typing play-through (a Chinese input method, a Russian layout) on
# its own Xvfb with openbox and its own D-Bus session, with runtime and
# settings folders of its own that go again afterwards.
#   typingdesks.sh PATH_TO_QUORVEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness/session.sh"
start_x11_desktop
# fcitx5's settings are written by the test (harness/fcitx.py).
dbus-run-session -- /usr/bin/python3 "$here/typingdesks.py" "$1" 2> >(bus_noise_filter >&2)
