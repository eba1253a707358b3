#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a cross-built program under Wine, as the build's tests do: in the
# build tree's own prefix (made once), with the test's QT_* variables passed
# on and Qt's and the MinGW runtime's DLLs found; exits with its status.
#   wine.sh PROGRAM.exe ARGS...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: wine.sh PROGRAM.exe ARGS..." >&2; exit 2; }

# The build tree is the nearest folder above the program with a CMake cache.
dir=$(cd "$(dirname "$1")" && pwd)
while [ ! -f "$dir/CMakeCache.txt" ]; do
    [ "$dir" != / ] || { echo "wine.sh: $1 is in no build tree" >&2; exit 2; }
    dir=$(dirname "$dir")
done
config=$dir/tests/windows/wine.conf
[ -f "$config" ] || { echo "wine.sh: no $config: was the build configured with its tests?" >&2; exit 2; }
# Sets prefix and dll_dirs.
. "$config"

paths=()
for d in "${dll_dirs[@]}"; do paths+=(--path "$d"); done
exec env PYTHONPATH="$here/..${PYTHONPATH:+:$PYTHONPATH}" \
    python3 -m harness.wine run "$prefix" "${paths[@]}" -- "$@"
