#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Wine play-through on its own Xvfb, with no window manager: Wine's
# desktop is the only window, and Win32 inside it manages the game's. The
# runtime folder goes again afterwards.
#   playthrough.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/session.sh"
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
on_exit 'rm -rf "$XDG_RUNTIME_DIR"'
start_xvfb
# xdotool finds the desktop by its UTF-8 title only in a UTF-8 locale.
LC_ALL=C.UTF-8 /usr/bin/python3 "$here/playthrough.py" "$1"
