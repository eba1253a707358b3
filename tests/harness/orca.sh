# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced after start_x11_desktop by what runs the Orca screen reader: its
# settings (no questions, no braille, no key echo), speech-dispatcher
# speaking into a null sound device, and a Traditional Chinese locale made
# for the run, all in the run's own folders. Whatever Orca starts on demand
# carries QUORVEL_RUN and is ended when the script exits.
prepare_orca() {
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
    # speech-dispatcher, started on demand, outlives Orca.
    export QUORVEL_RUN="orca-$$"
    on_exit 'end_marked "$QUORVEL_RUN"'
}
