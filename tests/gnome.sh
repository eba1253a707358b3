#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the menu window's rules (desktops.py) on a headless GNOME Shell on
# Wayland, with Xwayland, as a player's GNOME session has it: its own
# runtime and settings folders, session bus, system bus and PipeWire (for
# the remote desktop that drives it), all gone again afterwards.
#   gnome.sh PATH_TO_QUORVEL PATH_TO_PLAIN_QT_PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness/session.sh"
if [ "${1:-}" != --in-session ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/config" XDG_CACHE_HOME="$XDG_RUNTIME_DIR/cache"
    export XDG_DATA_HOME="$XDG_RUNTIME_DIR/data" XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
    # What the buses start on demand carries this, and goes with the run.
    export QUORVEL_RUN="gnome-$$"
    on_exit 'end_marked "$QUORVEL_RUN"; rm -rf "$XDG_RUNTIME_DIR"'
    # GNOME Shell will not start without a system bus to ask for logind.
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/system_bus" &
    on_exit "stop_process $!"
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/system_bus"
    dbus-run-session -- bash "$0" --in-session "$@" 2> >(bus_noise_filter >&2)
    exit
fi
shift
game=$1 plain=$2
log=$XDG_RUNTIME_DIR/gnome-shell.log
pipewire >"$XDG_RUNTIME_DIR/pipewire.log" 2>&1 &
on_exit "stop_process $!"
wireplumber >"$XDG_RUNTIME_DIR/wireplumber.log" 2>&1 &
on_exit "stop_process $!"
gnome-shell --headless --wayland --virtual-monitor 1280x1024 >"$log" 2>&1 &
shell=$!
on_exit "stop_process $shell"

fail() {
    kill -0 "$shell" 2>/dev/null || set -- "$1 (GNOME Shell has ended)"
    echo "$1; GNOME Shell said:" >&2
    cat "$log" >&2
    exit 1
}
# Xwayland names its display and authority file on its command line.
xwayland() {
    local pid args
    for pid in $(pgrep -x Xwayland); do
        args=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || continue
        case "$args" in *"$XDG_RUNTIME_DIR/"*) echo "$args"; return 0 ;; esac
    done
    return 1
}
wait_for 120 "$shell" xwayland >/dev/null || fail "GNOME Shell started no Xwayland"
args=$(xwayland)
DISPLAY=$(echo "$args" | grep -o ' :[0-9]*' | head -n 1 | tr -d ' ')
XAUTHORITY=$(echo "$args" | grep -o -- '-auth [^ ]*' | cut -d ' ' -f 2)
export DISPLAY XAUTHORITY WAYLAND_DISPLAY=wayland-0
# What a GNOME session starts with Xwayland: it hands X11 programs, and the
# title bars GNOME draws for them, the desktop's settings (the buttons
# shown among them).
/usr/libexec/gsd-xsettings >"$XDG_RUNTIME_DIR/gsd-xsettings.log" 2>&1 &
on_exit "stop_process $!"
remote_desktop() {
    timeout 10 gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop \
        --object-path /org/gnome/Mutter/RemoteDesktop >/dev/null 2>&1
}
wait_for 120 "$shell" wm_running || fail "GNOME Shell manages no X11 windows on $DISPLAY"
wait_for 120 "$shell" remote_desktop || fail "GNOME Shell offers no remote desktop"
/usr/bin/python3 "$here/desktops.py" "$game" "$plain" gnome
