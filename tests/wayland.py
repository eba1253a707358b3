#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the built game natively on a real Wayland compositor, as a player
with only a keyboard would: a headless sway with no Xwayland, keys through
wtype, the eyes through grim, the windows through sway's own view of them,
and the boxes read through AT-SPI. Runs as an ordinary user inside its own
D-Bus session, with XDG_RUNTIME_DIR set (see wayland.sh).

    wayland.py PATH_TO_QUORVEL APP_ID
"""
import os
import sys
import time

from harness import fcitx
from harness.pixels import green, light, red, share
from harness.play import watch_countdown
from harness.steps import Steps, check, say, wait_until
from harness.sway import Game, Sway, chord, keep_screenshot, key, screenshot, type_text


def full_session(steps, sway, path, app_id):
    game = Game(sway, path)
    atspi = game.a11y.pyatspi
    name = "Tester <b>x</b>"

    def only_menu():
        view = game.window("請按選單")
        time.sleep(0.3)
        check(game.titles() == ["請按選單"], f"windows at start: {game.titles()}")
        check(view.get("shell") == "xdg_shell", f"shell {view.get('shell')}")
        check(view.get("app_id") == app_id, f"app_id {view.get('app_id')!r}, the desktop entry is {app_id!r}")

    def keeps_size():
        before = game.window("請按選單")["window_rect"]
        sway.msg(f"[pid={game.proc.pid}]", "resize", "set", "700", "600")
        time.sleep(0.5)
        keep_screenshot("menu-resized")
        view = game.window("請按選單")
        # sway grows its rectangle; what counts is what the window draws in
        # it: a row and a column across the middle, in the window's light grey.
        x, y = view["rect"]["x"] + view["window_rect"]["x"], view["rect"]["y"] + view["window_rect"]["y"]
        w, h = view["window_rect"]["width"], view["window_rect"]["height"]
        wide = round(share(screenshot(x, y + h // 2, w, 1), light) * w)
        high = round(share(screenshot(x + w // 2, y, 1, h), light) * h)
        say("INFO", f"asked for 700x600: sway's rectangle {w}x{h}, the window drawn {wide}x{high}")
        check(abs(wide - before["width"]) <= 2 and abs(high - before["height"]) <= 30,
              f"the window went from {before['width']}x{before['height']} to {wide}x{high}")

    def clock_by_keyboard():
        game.open_menu(1)
        first = wait_until(lambda: game.a11y.text("現在時間"), 3, "a time in the clock box")
        second = wait_until(lambda: (t := game.a11y.text("現在時間")) != first and t, 3, "the clock to move")
        check(first != second, f"clock did not move: {first} {second}")

    def dialog_and_name():
        dialog = game.open_name_dialog()
        keep_screenshot("name-dialog")
        check(dialog.get("shell") == "xdg_shell" and dialog.get("app_id") == app_id,
              f"dialog: shell {dialog.get('shell')}, app_id {dialog.get('app_id')!r}")
        chord("ctrl", "a")
        type_text(name)
        key("Return")
        challenge = game.window("Quorvel")
        check(challenge.get("shell") == "xdg_shell" and challenge.get("app_id") == app_id,
              f"challenge window: shell {challenge.get('shell')}, app_id {challenge.get('app_id')!r}")
        wait_until(lambda: game.titles() == ["Quorvel"], 3, f"the menu window to go: {game.titles()}")
        game.a11y.find(name, atspi.ROLE_LABEL)
        check(game.count() == "", "count box not empty at start")

    def press_a(where, role, then):
        def run():
            game.focus_on(where, role)
            before = int(game.count() or 0)
            presses = []

            # A run is on screen for some 0.9 s; a screenshot of a busy
            # machine may take longer. Every further A nests one more run,
            # so the pictures stay up until one is seen.
            def picture_seen():
                key("a")
                presses.append(1)
                return share(game.frame_area(), green) > 0.5
            wait_until(picture_seen, 10, "a frame picture on screen during the run", 0)
            keep_screenshot("revival")
            final = int(game.wait_for_rest(10 + len(presses)))
            check(final == before + len(presses), f"count went from {before} to {final} for {len(presses)} A")
            check(share(game.frame_area(), green) < 0.02, "frame area not empty after the run")
            box = game.count_box()
            check(share(box, red) * len(box) // 3 >= 10, "no red digits in the count box")
            if then:
                then(len(presses))
        return run

    def letter_in_box(presses):
        check(game.a11y.text("時間") == "a" * presses, f"the time box holds {game.a11y.text('時間')!r}")
        for _ in range(presses):
            key("BackSpace")

    def countdown():
        game.focus_on("5秒鐘", atspi.ROLE_RADIO_BUTTON)
        key("space")
        check(game.a11y.has_state("5秒鐘", atspi.ROLE_RADIO_BUTTON, atspi.STATE_CHECKED), "5秒鐘 not selected")
        game.focus_on("開始", atspi.ROLE_PUSH_BUTTON)
        key("Return")
        shown_at_3 = []
        watch_countdown(game, lambda: key("a"), lambda t: t == "3" and shown_at_3.append(
            game.a11y.showing("10秒鐘", atspi.ROLE_RADIO_BUTTON)))
        check(not any(shown_at_3), "10秒鐘 shown during the countdown")

    def end():
        game.focus_on("結束", atspi.ROLE_PUSH_BUTTON)
        game.expect_exit = True
        key("Return")
        check(game.exit_status() == 0, f"exit status {game.proc.returncode}")

    steps.scenario(game, [
        ("only the menu window opens, native, with the desktop entry's app_id", only_menu),
        ("the menu window keeps its size when the compositor asks for another", keeps_size),
        ("現在時間 by keyboard reveals a clock that moves", clock_by_keyboard),
        ("開始 by keyboard: the name dialog, then the challenge window with the name as plain text, "
         "both native with the same app_id", dialog_and_name),
        ("A with the focus on 結束: the frames, then an empty area and a red count",
         press_a("結束", atspi.ROLE_PUSH_BUTTON, None)),
        ("A with the focus on 在壹次讓Quorvel^^ counts",
         press_a("在壹次讓Quorvel^^", atspi.ROLE_PUSH_BUTTON, None)),
        ("A in the time box counts, and the letter reaches the box",
         press_a("時間", atspi.ROLE_TEXT, letter_in_box)),
        ("a 5-second countdown by keyboard, while A goes on counting", countdown),
        ("Return on 結束 ends the game with status 0", end),
    ])


def with_chewing(steps, sway, path):
    """fcitx5-chewing running in a session set up for it (XMODIFIERS says
    so), and no QT_IM_MODULE: the game reaches it by itself."""
    game = Game(sway, path, XMODIFIERS="@im=fcitx")
    atspi = game.a11y.pyatspi

    def field_text(field):
        return field.queryText().getText(0, -1)

    def name_composes():
        check("QT_IM_MODULE" not in os.environ, "QT_IM_MODULE is set for the run")
        game.window("請按選單")
        game.open_name_dialog()
        field = game.a11y.find_shown(atspi.ROLE_TEXT, 5)
        chord("ctrl", "a")
        key("BackSpace")
        wait_until(lambda: field_text(field) == "", 3, "an empty name field")
        fcitx.switch_on("the name field")
        key("s", "u", "3")  # ㄋ ㄧ ˇ: 你, still in the composition
        keep_screenshot("chewing-name")
        key("Return")  # takes 你 from the composition
        typed = wait_until(lambda: "姓名" not in game.titles() or field_text(field), 5,
                           "a name in the field, or the dialog confirmed")
        if "姓名" in game.titles():
            check(typed == "你", f"the name field holds {typed!r}, not 你")
            key("Return")
        else:
            say("INFO", "the Return that took 你 from the composition confirmed the dialog too")
        game.window("Quorvel")
        label = game.a11y.find("你", atspi.ROLE_LABEL)
        say("INFO", f"the name composed through Chewing: {label.name!r}")

    def a_in_boxes():
        for box in ("時間", "你已經復活"):
            game.focus_on(box, atspi.ROLE_TEXT)
            fcitx.switch_on(f"the {box} box")
            before = int(game.count() or 0)
            key("a")
            final = int(game.wait_for_rest() or 0)
            check(final == before + 1, f"{final - before} revivals for one a in the {box} box")
            shown = game.a11y.text(box)
            check("ㄇ" not in shown, f"Chewing composed in the {box} box: {shown!r}")
        check(game.a11y.text("時間").endswith("a"), f"the time box holds {game.a11y.text('時間')!r}, not the a")

    steps.scenario(game, [
        ("with fcitx5-chewing running and no QT_IM_MODULE, the name field composes 你", name_composes),
        ("with Chewing on, A counts in the time box and in the count box, and reaches the time box", a_in_boxes),
    ])


def closing(steps, sway, path, what, setup):
    game = Game(sway, path)

    def run():
        setup(game)
        game.expect_exit = True
        check(game.exit_status() == 0, f"exit status {game.proc.returncode}")
    steps.scenario(game, [(f"a close request {what} ends the game with status 0", run)])


def close_menu(game):
    game.window("請按選單")
    game.close("請按選單")


def close_dialog_then_challenge_mid_run(game):
    game.window("請按選單")
    game.open_name_dialog()
    game.close("姓名")  # cancels the dialog: the challenge window opens with no name
    game.window("Quorvel")
    game.a11y.find("今日挑戰著：", game.a11y.pyatspi.ROLE_LABEL)
    key("a")
    time.sleep(0.3)
    check(share(game.frame_area(), green) > 0.5, "no run on screen")
    game.close("Quorvel")


def main(argv):
    path, app_id = argv[1], argv[2]
    steps = Steps()
    sway = Sway(os.environ["XDG_RUNTIME_DIR"])
    try:
        full_session(steps, sway, path, app_id)
        chewing = fcitx.Fcitx()
        try:
            with_chewing(steps, sway, path)
        finally:
            chewing.stop()
        closing(steps, sway, path, "to the menu window", close_menu)
        closing(steps, sway, path, "to the name dialog, then to the challenge window mid-run",
                close_dialog_then_challenge_mid_run)
    finally:
        sway.stop()
    steps.finish()


if __name__ == "__main__":
    main(sys.argv)
