# Sourced by the tests that need a real X server. start_xvfb starts one on a
# free display, exports DISPLAY, and stops it again when the test exits.
start_xvfb() {
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    local number
    if ! read -r -t 20 number <"$fifo"; then
        rm -f "$fifo"
        echo "could not start Xvfb" >&2
        return 1
    fi
    rm -f "$fifo"
    export DISPLAY=":$number"
    trap 'stop_xvfb' EXIT
}

stop_xvfb() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}
