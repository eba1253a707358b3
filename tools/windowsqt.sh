# SPDX-License-Identifier: GPL-3.0-or-later
# bash tools/windowsqt.sh
#
# Cross-builds a shared Qt for Windows (x86-64, MinGW-w64) from the running
# Debian release's own qt6-base source, with that release's host tools, and
# installs it once into a cache. Prints the prefix on its last line; a later
# run with the same source and options only prints it again.
set -euo pipefail

log() { echo "windowsqt: $*" >&2; }
die() { log "$*"; exit 1; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

apt_updated=0
# Installs whichever of the given packages are missing; apt may be busy
# with another install, so wait for it rather than fail.
need() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "installing ${missing[*]}"
    if [ $apt_updated -eq 0 ]; then
        as_root apt-get -o DPkg::Lock::Timeout=600 update
        apt_updated=1
    fi
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
}

have_deb_src() {
    grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list && return 0
    grep -qsiE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}

# A brand-new root knows only binary packages: add source lines for the same
# archives, taken from the machine's own apt sources.
add_deb_src() {
    local codename=$1 deb822 lines
    deb822=$(awk -v cn="$codename" '
        function flush() {
            if (stanza != "" && isdeb && suite && enabled) print stanza "\n"
            stanza = ""; isdeb = 0; suite = 0; enabled = 1
        }
        BEGIN { enabled = 1 }
        FNR == 1 { flush() }
        /^[[:space:]]*$/ { flush(); next }
        /^#/ { next }
        tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") isdeb = 1
                                 stanza = stanza (stanza == "" ? "" : "\n") "Types: deb-src"; next }
        tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if (index($i, cn) == 1) suite = 1 }
        tolower($1) == "enabled:" && tolower($2) == "no" { enabled = 0 }
        { stanza = stanza (stanza == "" ? "" : "\n") $0 }
        END { flush() }
    ' /dev/null $(ls /etc/apt/sources.list.d/*.sources 2>/dev/null))
    lines=$({ cat /etc/apt/sources.list $(ls /etc/apt/sources.list.d/*.list 2>/dev/null) 2>/dev/null || true; } |
        awk -v cn="$codename" '$1 == "deb" { for (i = 2; i <= NF; i++) if (index($i, cn) == 1) { sub(/^deb/, "deb-src"); print; break } }')
    if [ -n "$deb822" ]; then
        printf '%s\n' "$deb822" | as_root tee /etc/apt/sources.list.d/quorvel-deb-src.sources >/dev/null
    fi
    if [ -n "$lines" ]; then
        printf '%s\n' "$lines" | as_root tee /etc/apt/sources.list.d/quorvel-deb-src.list >/dev/null
    fi
    [ -n "$deb822$lines" ] || die "no apt source for $codename to derive a deb-src line from"
    log "added deb-src lines for $codename"
    as_root apt-get -o DPkg::Lock::Timeout=600 update
    apt_updated=1
}

. /etc/os-release
codename=${VERSION_CODENAME:?/etc/os-release names no release}

# The host tools must be the very version that is cross-built: their CMake
# files come with qt6-base-dev.
need g++-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev xz-utils perl \
    qt6-base-dev-tools qt6-base-dev qt6-translations-l10n

version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
upstream=${version#*:}
upstream=${upstream%%[+~-]*}
if dpkg --compare-versions "$upstream" lt 6.4; then
    die "Qt $upstream is too old to cross-build here"
fi

cxx=x86_64-w64-mingw32-g++-posix
cc=x86_64-w64-mingw32-gcc-posix
command -v $cxx >/dev/null || die "$cxx is missing"

options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    # Debian keeps the host's CMake files in its multiarch folder, where a
    # cross build does not look by itself.
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF
    # opengl off alone still leaves dynamic GL, whose Windows code then fails.
    -DFEATURE_opengl=OFF -DINPUT_opengl=no
    # Debian's source has no wintab headers.
    -DFEATURE_tabletevent=OFF
    # Qt's own copies, so that no library of the build machine leaks in;
    # without FreeType there is no offscreen platform.
    -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF
    -DFEATURE_harfbuzz=ON -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_png=ON -DFEATURE_system_png=OFF
    -DFEATURE_jpeg=ON -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_zlib=OFF
    -DFEATURE_fontconfig=OFF
)
# 6.4's DirectWrite 3 font engine links only together with direct2d, which
# is left out there; 6.8's font code does not build without direct2d.
if dpkg --compare-versions "$upstream" lt 6.8; then
    options+=(-DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF)
fi
# From 6.7 on, Qt builds in unity batches: half the compiler time, which
# counts where CI builds it cold on two cores.
if dpkg --compare-versions "$upstream" ge 6.7; then
    options+=(-DQT_UNITY_BUILD=ON)
fi

compiler=$($cxx -dumpfullversion)
hash=$(printf '%s\n' "$compiler" "${options[@]}" | sha256sum | cut -c1-10)
root=${XDG_CACHE_HOME:-$HOME/.cache}/quorvel/windows-qt
prefix=$root/$version-$hash

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

have_deb_src || add_deb_src "$codename"

work=$root/work-$version-$hash
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
# Qt's own toolchain file loads this one by its path, so it lives in the prefix.
toolchain=$prefix/lib/cmake/quorvel-mingw.cmake
mkdir -p "${toolchain%/*}"
cat >"$toolchain" <<EOF
# SPDX-License-Identifier: GPL-3.0-or-later
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

log "fetching qt6-base $version"
(cd "$work" && apt-get -o Acquire::Retries=3 source -q "qt6-base=$version") >&2
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
[ -n "$src" ] || die "apt-get source unpacked nothing into $work"
for lib in freetype harfbuzz-ng libpng libjpeg pcre2 zlib; do
    [ -d "$src/src/3rdparty/$lib" ] || die "Debian's source has no bundled $lib (src/3rdparty/$lib)"
done

jobs=$(nproc)
log "building Qt $version for Windows with $jobs jobs into $prefix"
TIMEFORMAT="windowsqt: Qt built in %0R s, %0U s user + %0S s system CPU"
time {
    cmake -G Ninja -S "$src" -B "$work/build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        "${options[@]}" >&2
    cmake --build "$work/build" --parallel "$jobs" >&2
    cmake --install "$work/build" >/dev/null
}

# The game is in Traditional Chinese and loads Qt's own strings for it.
mkdir -p "$prefix/translations"
cp /usr/share/qt6/translations/qtbase_zh_TW.qm "$prefix/translations/"

printf '%s\n' "$version" "${options[@]}" >"$prefix/.complete"
rm -rf "$work"
log "installed $(du -sh "$prefix" | cut -f1)"
echo "$prefix"
