#!/usr/bin/env bash
# Quick start on Debian 12:
#   bash tools/quickstart.sh play   installs what is missing, builds, starts the game
#   bash tools/quickstart.sh test   the same plus the test tools, then runs every test,
#                                   plainly and again under the sanitizers
# Safe to run again: it installs nothing that is there and rebuilds only what changed.
set -euo pipefail

cd "$(dirname "$0")/.."
mode=${1:-}
case "$mode" in
    play|test) ;;
    *) echo "usage: bash tools/quickstart.sh play|test" >&2; exit 2 ;;
esac

packages=(g++ cmake make qt6-base-dev fonts-arphic-uming)
if [ "$mode" = test ]; then
    packages+=(xvfb xauth xdotool imagemagick desktop-file-utils appstream dpkg-dev
               dbus at-spi2-core python3 python3-pyatspi python3-xlib)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        as_root=()
    elif command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "quickstart: need root or sudo to install: ${missing[*]}" >&2
        exit 1
    fi
    echo "quickstart: installing ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs=$(nproc)
build() {
    local dir=$1
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    fi
    cmake --build "$dir" --parallel "$jobs"
}
build build

if [ "$mode" = play ]; then
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "quorvel: no display to open a window on; start it from a desktop session, or on a virtual one: apt-get install xvfb, then xvfb-run -a bash tools/quickstart.sh play" >&2
        exit 1
    fi
    exec build/quorvel
fi

ctest --test-dir build --output-on-failure --parallel "$jobs"

echo "quickstart: the whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer"
build build-sanitize -DQUORVEL_SANITIZE=ON
ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"
