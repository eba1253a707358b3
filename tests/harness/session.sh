# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that need a real X server.

# Adds a command to what runs when the script exits, before the ones added
# earlier, so that no clean-up replaces another.
on_exit() {
    _on_exit="$1${_on_exit:+; $_on_exit}"
    trap "$_on_exit" EXIT
    # Ended by a signal (a timeout), the clean-up runs all the same: a server
    # left behind would answer the next run's clients on its display number.
    trap 'exit 143' TERM
    trap 'exit 130' INT
}

# Passes stderr on without what the buses say of themselves (and the
# extra PATTERN), line by line. It carries no run mark (QUORVEL_RUN), so
# that ending the run's processes cannot take with it what it has yet to
# print, such as why the run failed.
#   COMMAND 2> >(bus_noise_filter [PATTERN] >&2)
bus_noise_filter() {
    env -u QUORVEL_RUN grep --line-buffered -v -E "dbus-daemon|SpiRegistry${1:+|$1}"
}

# Runs COMMAND... until it succeeds, for SECONDS at most, while the process
# PID (when not empty) lives; fails otherwise. A probe that talks to a server
# should bound itself (timeout 10 ...), so that one gone silent cannot hold
# the wait past its time.
#   wait_for SECONDS PID COMMAND...
wait_for() {
    local end=$(( $(date +%s) + $1 )) pid=$2
    shift 2
    while :; do
        "$@" && return 0
        [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
        [ "$(date +%s)" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# Whether the display's window manager has said it manages windows.
wm_running() {
    timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Starts Xvfb on a free display, exports DISPLAY, and stops it again when
# the script exits.
start_xvfb() {
    local fifo number
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # No reset when the last client goes: a server that resets refuses
    # connections meanwhile, and a client that came next would fail.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    on_exit stop_xvfb
    if ! read -r -t 20 number <"$fifo"; then
        rm -f "$fifo"
        echo "could not start Xvfb" >&2
        return 1
    fi
    rm -f "$fifo"
    export DISPLAY=":$number"
    # It names its display as it starts listening; wait until it answers
    # there, since the first client (the window manager) gives up at once.
    wait_for 20 "$XVFB_PID" timeout 10 xprop -root >/dev/null 2>&1 && return 0
    echo "Xvfb on $DISPLAY does not answer" >&2
    return 1
}

# Starts a window manager on that display (openbox, kwin_x11, xfwm4,
# fluxbox, metacity or mutter), with its settings in XDG_CONFIG_HOME and XDG_CACHE_HOME, and
# waits until it manages windows.
start_window_manager() {
    local log="$XDG_RUNTIME_DIR/$1.log"
    case "$1" in
        openbox) openbox --sm-disable >"$log" 2>&1 & ;;
        # KWin draws its frames with breeze; on its own it draws none.
        kwin_x11) QT_QPA_PLATFORM=xcb kwin_x11 --replace >"$log" 2>&1 & ;;
        xfwm4) xfwm4 --replace --compositor=off --sm-client-disable >"$log" 2>&1 & ;;
        # Its mouse and key bindings as a new user's: startfluxbox copies them.
        fluxbox) mkdir -p "$XDG_CONFIG_HOME/.fluxbox" && cp /etc/X11/fluxbox/keys "$XDG_CONFIG_HOME/.fluxbox/" &&
                 HOME="$XDG_CONFIG_HOME" fluxbox >"$log" 2>&1 & ;;
        metacity) metacity --replace --sm-disable >"$log" 2>&1 & ;;
        mutter) mutter --x11 --replace --sm-disable >"$log" 2>&1 & ;;
        *) echo "no such window manager: $1" >&2; return 1 ;;
    esac
    WM_PID=$!
    on_exit 'stop_process $WM_PID'
    # Generous: a loaded machine running sanitizer builds side by side is slow.
    wait_for 60 "$WM_PID" wm_running && return 0
    echo "$1 did not start on $DISPLAY; it said:" >&2
    cat "$log" >&2
    echo "the displays' sockets: $(ls /tmp/.X11-unix 2>&1 | tr '\n' ' ')" >&2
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
    start_window_manager openbox
}

# Ends a process, by force if it has not gone a few seconds after asked.
stop_process() {
    kill "$1" 2>/dev/null || return 0
    local _
    for _ in $(seq 30); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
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
