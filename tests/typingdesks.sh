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
# fcitx5 with the US keyboard and Chewing, Chewing one switch away, and the
# switch for every window at once.
mkdir -p "$XDG_CONFIG_HOME/fcitx5"
printf '[Behavior]\nShareInputState=All\n' >"$XDG_CONFIG_HOME/fcitx5/config"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=chewing

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=chewing
Layout=

[GroupOrder]
0=Default
PROFILE
dbus-run-session -- /usr/bin/python3 "$here/typingdesks.py" "$1" 2> >(grep -v -E 'dbus-daemon|SpiRegistry' >&2)
