#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Wayland play-through: a headless sway, a D-Bus session, a keyboard
# and the game, all as an ordinary user, since sway will not run as root.
# As root that is a system user made for this run and removed after it;
# otherwise the caller. What the user runs is copied into a folder of the
# run's own (the user cannot read the build tree), and that folder goes
# again afterwards, with every process the run started.
#   wayland.sh PATH_TO_QUORVEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
game=$1
entry=$(ls "$here"/../data/*.desktop.in)
app_id=$(basename "$entry" .desktop.in)

work=$(mktemp -d)
on_exit 'rm -rf "$work"'
cp "$game" "$work/quorvel"
cp "$here/harness.py" "$here/wayland.py" "$here/lsan.supp" "$work/"
mkdir -m 700 "$work/runtime"
[ -z "${QUORVEL_SHOTS:-}" ] || mkdir "$work/shots"
# A sanitizer build reads its suppressions from the copy.
lsan=${LSAN_OPTIONS:+${LSAN_OPTIONS//$here\/lsan.supp/$work/lsan.supp}}
run=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
     ${QUORVEL_SHOTS:+QUORVEL_SHOTS="$work/shots"} ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="$lsan"
     dbus-run-session -- /usr/bin/python3 "$work/wayland.py" "$work/quorvel" "$app_id")

if [ "$(id -u)" -ne 0 ]; then
    status=0
    "${run[@]}" || status=$?
    [ -z "${QUORVEL_SHOTS:-}" ] || { mkdir -p "$QUORVEL_SHOTS"; cp "$work"/shots/* "$QUORVEL_SHOTS"/; }
    exit $status
fi

user=quorvel-wl$$
useradd --system --no-create-home --home-dir "$work" --shell /usr/sbin/nologin "$user"
on_exit 'userdel "$user" 2>/dev/null || true'
chown -R "$user:" "$work"
status=0
setpriv --reuid "$user" --regid "$user" --init-groups "${run[@]}" || status=$?
[ -z "${QUORVEL_SHOTS:-}" ] || { mkdir -p "$QUORVEL_SHOTS"; cp "$work"/shots/* "$QUORVEL_SHOTS"/; }
# Whatever the D-Bus session started on demand ends with it; nothing else of
# this run may stay. The run's processes are told by their runtime folder,
# since another run elsewhere may have a user of the same number.
sleep 0.5
left=()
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
exit $status
