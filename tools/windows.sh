# SPDX-License-Identifier: GPL-3.0-or-later
# bash tools/windows.sh BUILD_DIR
#
# Cross-builds the game for Windows (x86-64) against the Qt that
# tools/windowsqt.sh builds, puts quorvel.exe with everything it loads into
# BUILD_DIR/deploy/, and packs that twice: as the installer
# BUILD_DIR/quorvel-VERSION-setup.exe and as the portable
# BUILD_DIR/quorvel-VERSION-windows-x64.zip. Prints the two paths.
set -euo pipefail

log() { echo "windows: $*" >&2; }
die() { log "$*"; exit 1; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

[ $# -eq 1 ] || { echo "usage: bash tools/windows.sh BUILD_DIR" >&2; exit 2; }
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "$1")

qt=$(bash "$source_dir/tools/windowsqt.sh" | tail -n1)
[ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ] || die "no Qt for Windows in '$qt'"

# The executable's icon is made from the game's PNGs with icotool, and the
# installer with makensis.
missing=()
for p in icoutils nsis; do
    dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    as_root apt-get -o DPkg::Lock::Timeout=600 update
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

cmake -G Ninja -S "$source_dir" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQUORVEL_X11=OFF -DQUORVEL_OUTSIDE_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)"

cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER \(.*\))$/\1/p' "$qt/lib/cmake/quorvel-mingw.cmake")
[ -n "$cxx" ] || die "no compiler named in $qt/lib/cmake/quorvel-mingw.cmake"
# Where the MinGW runtime's own DLLs are.
runtime_dirs=("$(dirname "$($cxx -print-file-name=libstdc++-6.dll)")" /usr/x86_64-w64-mingw32/lib)

deploy=$build/deploy
rm -rf "$deploy"
mkdir -p "$deploy/platforms" "$deploy/imageformats" "$deploy/translations"
cp "$build/quorvel.exe" "$deploy/"
cp "$qt/plugins/platforms/qwindows.dll" "$deploy/platforms/"
# The frames are JPEG pictures.
cp "$qt/plugins/imageformats/qjpeg.dll" "$deploy/imageformats/"
# The native Windows look is a style plugin.
if [ -d "$qt/plugins/styles" ]; then
    mkdir -p "$deploy/styles"
    cp "$qt"/plugins/styles/*.dll "$deploy/styles/"
fi
cp "$qt/translations/qtbase_zh_TW.qm" "$deploy/translations/"
# Qt finds its plugins and translations beside the game, not in the folder
# it was built for.
printf '[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n' >"$deploy/qt.conf"

# Every DLL that the game and its plugins import, and theirs in turn, from
# Qt or the MinGW runtime; the rest are Windows' own.
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }
while :; do
    added=0
    while read -r dll; do
        [ -e "$deploy/$dll" ] && continue
        for dir in "$qt/bin" "${runtime_dirs[@]}"; do
            if [ -f "$dir/$dll" ]; then
                cp "$dir/$dll" "$deploy/"
                added=1
                break
            fi
        done
    done < <(find "$deploy" -name '*.exe' -o -name '*.dll' | while read -r f; do imports "$f"; done | sort -u)
    [ $added -eq 1 ] || break
done
for dll in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    [ -f "$deploy/$dll" ] || die "$dll was not found for the deployment"
done
find "$deploy" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
name=quorvel-$version-windows-x64
stage=$build/zip
rm -rf "$stage" "$build/$name.zip"
mkdir -p "$stage"
cp -a "$deploy" "$stage/$name"
(cd "$stage" && cmake -E tar cf "$build/$name.zip" --format=zip "$name")
rm -rf "$stage"
log "deployed into $deploy ($(du -sh "$deploy" | cut -f1))"

# The installer carries the same files. It is told each one by name, and the
# uninstaller removes each by name, then a folder only once it is empty.
nsis_quote() { printf '%s' "$1" | sed 's/\$/$$/g'; }
case $deploy in *'"'*) die "the build folder's path has a double quote, which NSIS cannot take" ;; esac
{
    (cd "$deploy" && find . -type d | LC_ALL=C sort) | while read -r dir; do
        rel=${dir#.}
        echo "SetOutPath \"\$INSTDIR${rel//\//\\}\""
        find "$deploy$rel" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort | while read -r f; do
            echo "File \"$(nsis_quote "$f")\""
        done
    done
    echo 'SetOutPath "$INSTDIR"'
} >"$build/installfiles.nsh"
{
    (cd "$deploy" && find . -type f | LC_ALL=C sort) | while read -r f; do
        rel=${f#./}
        echo "Delete \"\$INSTDIR\\${rel//\//\\}\""
    done
    # The deepest first.
    (cd "$deploy" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r dir; do
        rel=${dir#./}
        echo "RMDir \"\$INSTDIR\\${rel//\//\\}\""
    done
} >"$build/uninstallfiles.nsh"
setup=$build/quorvel-$version-setup.exe
rm -f "$setup"
makensis -V2 -WX -INPUTCHARSET UTF8 "$build/quorvel.nsi" >&2
[ -f "$setup" ] || die "makensis made no $setup"
log "installer $(du -h "$setup" | cut -f1), zip $(du -h "$build/$name.zip" | cut -f1)"
echo "$setup"
echo "$build/$name.zip"
