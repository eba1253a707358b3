#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Quick start on Debian 12 or 13, as root or through sudo:
#   bash tools/quickstart.sh play      installs what the game needs, builds it and starts it
#   bash tools/quickstart.sh test      installs what the tests need, builds everything and
#                                      runs every test, plainly and again under the sanitizers
#   bash tools/quickstart.sh install   builds the Debian package and installs it
# Safe to run again: it installs only what is missing and rebuilds only what changed.
set -euo pipefail

cd "$(dirname "$0")/.."
mode=${1:-}
case "$mode" in
    play|test|install) ;;
    *) echo "usage: bash tools/quickstart.sh play|test|install" >&2; exit 2 ;;
esac

step=
say() { step=$*; echo "quickstart: $*"; }
# Qt for Windows, while it builds in the background.
windows_qt=
on_exit() {
    local status=$?
    [ -n "$windows_qt" ] && kill -- -"$windows_qt" 2>/dev/null
    # The last line says where it stopped, for a reader of the log's tail.
    [ $status -ne 0 ] && echo "quickstart: FAILED (exit $status) at: ${step:-installing what is needed}" >&2
    exit $status
}
trap on_exit EXIT

if [ "$mode" = play ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "quorvel: no display to open a window on; start it from a desktop session, or on a virtual one: apt-get install xvfb, then xvfb-run -a bash tools/quickstart.sh play" >&2
    exit 1
fi

# To build and run the game, on X11 or natively on Wayland (where the frames
# are the compositor's buffers, through Qt's native interface); Qt draws its own
# menus and dialogs in Chinese only with its translations.
packages=(g++ cmake make qt6-base-dev libxcb1-dev qt6-base-private-dev libwayland-dev qt6-wayland
          fonts-arphic-uming qt6-translations-l10n)
# The package, built as Debian builds its packages.
packaging=(build-essential debhelper dpkg-dev)
case "$mode" in
    install) packages+=("${packaging[@]}") ;;
    test)
        packages+=("${packaging[@]}" lintian desktop-file-utils appstream
                   xvfb xauth openbox xdotool x11-utils xclip imagemagick
                   dbus at-spi2-core python3 python3-pyatspi python3-xlib
                   # The play-through on a Wayland compositor.
                   sway wtype grim procps
                   # Typing through a Chinese input method and another layout.
                   fcitx5 fcitx5-chewing fcitx5-frontend-qt6 x11-xkb-utils
                   # The menu window under other window managers (KWin draws
                   # no frame without breeze).
                   kwin-x11 breeze xfwm4 fluxbox metacity mutter dbus-bin
                   # GNOME Shell on Wayland, driven through its remote
                   # desktop, which needs PipeWire.
                   gnome-shell xwayland pipewire wireplumber python3-dbus python3-gi
                   # Plasma's session on Wayland: KWin headless, with Xwayland.
                   kwin-wayland
                   # The play-through with the Orca screen reader listening.
                   orca speech-dispatcher speech-dispatcher-espeak-ng libglib2.0-bin
                   dconf-gsettings-backend gsettings-desktop-schemas locales
                   # LeakSanitizer tells glibc's own thread-local blocks from
                   # leaks only by their symbols.
                   libc6-dbg) ;;
esac

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "quickstart: need root or sudo for: $*" >&2
        exit 1
    fi
}

apt_updated=0
install_missing() {
    local missing=() p status
    for p in "$@"; do
        status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
        [ "$status" = installed ] || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    say "installing ${missing[*]}"
    if [ $apt_updated -eq 0 ]; then
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update
        apt_updated=1
    fi
    # A mirror caught mid-sync answers with a missing file or a wrong hash
    # for a while: fetch the lists again and try once more.
    local apt=(as_root env DEBIAN_FRONTEND=noninteractive apt-get -o Acquire::Retries=3)
    if ! "${apt[@]}" install -y --no-install-recommends -o Dpkg::Use-Pty=0 "${missing[@]}"; then
        say "installing failed; fetching the package lists again and trying once more"
        "${apt[@]}" update
        "${apt[@]}" install -y --no-install-recommends -o Dpkg::Use-Pty=0 "${missing[@]}"
    fi
}
install_missing "${packages[@]}"

# The Windows build, cross-built against Qt for Windows made from this
# release's own Qt source, and its tests under Wine. Qt for Windows costs
# some 35 CPU-minutes cold, so the test command builds it on one release,
# the one whose Qt (6.7 on) builds in unity batches, unless
# QUORVEL_WINDOWS=off; on Debian 12 QUORVEL_WINDOWS=on adds it.
windows=off
if [ "$mode" = test ]; then
    windows=${QUORVEL_WINDOWS:-auto}
    if [ "$windows" = auto ]; then
        qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
        qt=${qt#*:}
        if dpkg --compare-versions "${qt%%[+~-]*}" ge 6.7; then windows=on; else windows=off; fi
    fi
    if [ "$windows" = on ]; then
        install_missing g++-mingw-w64-x86-64-posix ninja-build dpkg-dev xz-utils perl qt6-base-dev-tools \
            icoutils nsis wine wine64 fonts-wine
    fi
fi

jobs=$(nproc)
# The options go in every time, so that a tree configured before still
# builds the way this script asks (cmake keeps whatever it is told last).
build() {
    local dir=$1 target=$2
    shift 2
    say "configuring $dir${*:+ with $*}"
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    say "building $target in $dir"
    cmake --build "$dir" --parallel "$jobs" --target "$target"
}

suite() {
    local dir=$1
    shift
    say "testing in $dir: $*"
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" "$@"
}

case "$mode" in
    play)
        build build quorvel -DQUORVEL_SANITIZE=OFF
        exec build/quorvel
        ;;
    install)
        say "building the Debian package in build-deb"
        deb=$(bash tools/buildpackage.sh build-deb -b | tail -n 1)
        say "installing $deb"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "$(realpath "$deb")"
        ;;
    test)
        # Qt for Windows is built once and cached; it builds beside the
        # Linux suites, at a lower priority, so that it is ready by their end.
        if [ "$windows" = on ]; then
            say "building Qt for Windows beside the Linux suites (log: build-win-qt.log)"
            setsid nice -n 10 bash tools/windowsqt.sh >build-win-qt.log 2>&1 </dev/null &
            windows_qt=$!
        fi
        # The tests that work from outside (a real X server, the package)
        # print their steps as they go; the rest print only on failure.
        build build all -DQUORVEL_SANITIZE=OFF -DQUORVEL_X11=ON
        suite build --label-exclude outside
        suite build --label-regex outside --verbose
        say "the whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer"
        build build-sanitize all -DQUORVEL_SANITIZE=ON
        suite build-sanitize --label-exclude outside
        suite build-sanitize --label-regex outside --verbose
        say "the in-process suites built without X11, as for a Wayland-only Qt"
        build build-nox11 all -DQUORVEL_X11=OFF
        suite build-nox11 --label-exclude outside
        if [ "$windows" = on ]; then
            say "the Windows build: Qt for Windows, the game, its installer; its tests under Wine"
            if ! wait "$windows_qt"; then
                tail -n 40 build-win-qt.log
                say "Qt for Windows did not build (build-win-qt.log)"
                exit 1
            fi
            windows_qt=
            tail -n 3 build-win-qt.log
            bash tools/windows.sh build-win
            suite build-win --label-exclude wine
            suite build-win --label-regex wine --verbose
        else
            say "not the Windows build (QUORVEL_WINDOWS=on to add it)"
        fi
        ;;
esac
