# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by what runs on sway, which will not run as root, after session.sh
# (for on_exit).

# Runs a command as an ordinary user whose home is WORK (a folder the caller
# made, with WORK/runtime as the command's XDG_RUNTIME_DIR): as root, a
# system user made for this run and removed after it; otherwise the caller.
# Fails if anything the command started is still running after it.
#   as_player WORK COMMAND...
as_player() {
    local work=$1 status=0
    shift
    if [ "$(id -u)" -ne 0 ]; then
        "$@" || status=$?
        return $status
    fi
    local user=quorvel-wl$$
    useradd --system --no-create-home --home-dir "$work" --shell /usr/sbin/nologin "$user"
    on_exit "userdel $user 2>/dev/null || true"
    chown -R "$user:" "$work"
    setpriv --reuid "$user" --regid "$user" --init-groups "$@" || status=$?
    # Whatever the D-Bus session started on demand ends with it; nothing else
    # of this run may stay. The run's processes are told by their runtime
    # folder, since another run elsewhere may have a user of the same number.
    sleep 0.5
    local proc left=()
    for proc in /proc/[0-9]*; do
        [ "$(stat -c %U "$proc" 2>/dev/null)" = "$user" ] || continue
        { tr "\\0" "\\n" <"$proc/environ"; } 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$work/runtime" || continue
        left+=("${proc#/proc/}")
    done
    if [ ${#left[@]} -gt 0 ]; then
        echo "FAIL!  : left running after the play-through:" >&2
        ps -o pid=,stat=,args= -p "$(IFS=,; echo "${left[*]}")" >&2 || true
        kill -KILL "${left[@]}" 2>/dev/null || true
        status=1
    fi
    return $status
}
