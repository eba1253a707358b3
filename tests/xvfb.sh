# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that need a real X server.

# Adds a command to what runs when the script exits, before the ones added
# earlier, so that no clean-up replaces another.
on_exit() {
    _on_exit="$1${_on_exit:+; $_on_exit}"
    trap "$_on_exit" EXIT
}

# Starts Xvfb on a free display, exports DISPLAY, and stops it again when
# the script exits.
start_xvfb() {
    local fifo number
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    on_exit stop_xvfb
    if ! read -r -t 20 number <"$fifo"; then
        rm -f "$fifo"
        echo "could not start Xvfb" >&2
        return 1
    fi
    rm -f "$fifo"
    export DISPLAY=":$number"
}

# Starts the openbox window manager on that display, with its settings in
# XDG_CONFIG_HOME and XDG_CACHE_HOME, and waits until it manages windows.
start_openbox() {
    openbox --sm-disable >/dev/null 2>&1 &
    OPENBOX_PID=$!
    on_exit 'kill $OPENBOX_PID 2>/dev/null; wait $OPENBOX_PID 2>/dev/null'
    local _
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "openbox did not start" >&2
    return 1
}

# A desktop of the script's own: runtime, settings and cache folders that go
# again when it exits, Xvfb, and openbox managing the windows.
start_x11_desktop() {
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR NO_AT_BRIDGE=0
    export XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/config" XDG_CACHE_HOME="$XDG_RUNTIME_DIR/cache"
    on_exit 'rm -rf "$XDG_RUNTIME_DIR"'
    start_xvfb
    start_openbox
}

stop_xvfb() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}

# Ends every process whose environment carries QUORVEL_RUN=$1: the servers
# that programs of a run start on demand and leave behind.
end_marked() {
    local proc pids=()
    for proc in /proc/[0-9]*; do
        { tr '\0' '\n' <"$proc/environ"; } 2>/dev/null | grep -qxF "QUORVEL_RUN=$1" || continue
        pids+=("${proc#/proc/}")
    done
    [ ${#pids[@]} -eq 0 ] || kill -KILL "${pids[@]}" 2>/dev/null || true
}
