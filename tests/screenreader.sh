#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the screen-reader play-through on its own Xvfb with openbox and its
# own D-Bus session: Orca with settings of its own (no questions, no
# braille, no key echo), speech-dispatcher speaking into a null sound
# device, and a Traditional Chinese locale made for the run. All of it, and
# every process it started, goes again afterwards.
#   screenreader.sh PATH_TO_QUORVEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
start_x11_desktop
export HOME="$XDG_RUNTIME_DIR/home" XDG_DATA_HOME="$XDG_RUNTIME_DIR/data"
mkdir -p "$HOME" "$XDG_DATA_HOME/orca" "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_RUNTIME_DIR/locale"
# Made here rather than in the system's locale archive, which may lack it.
localedef -i zh_TW -f UTF-8 "$XDG_RUNTIME_DIR/locale/zh_TW.UTF-8"
export LOCPATH="$XDG_RUNTIME_DIR/locale"
cat >"$XDG_DATA_HOME/orca/user-settings.conf" <<'SETTINGS'
{"general": {"enableBraille": false, "enableBrailleMonitor": false, "enableSpeech": true,
             "enableKeyEcho": false, "enableTutorialMessages": false,
             "speechServerFactory": "orca.speechdispatcherfactory"},
 "keybindings": {}, "pronunciations": {},
 "profiles": {"default": {"profile": ["Default", "default"]}}}
SETTINGS
printf 'AudioOutputMethod "alsa"\nAddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n' \
    >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
# speech-dispatcher, started on demand, outlives Orca: whatever was started
# with this run's marker is ended with it.
export QUORVEL_RUN="screenreader-$$"
on_exit 'end_marked "$QUORVEL_RUN"'
status=0
dbus-run-session -- bash -c 'gsettings set org.gnome.desktop.interface toolkit-accessibility true &&
    exec /usr/bin/python3 "$0" "$1"' "$here/screenreader.py" "$1" \
    2> >(grep -v -E 'dbus-daemon|SpiRegistry|keyEventError|qt\.accessibility\.atspi' >&2) || status=$?
exit $status
