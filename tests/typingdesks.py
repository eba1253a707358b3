#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the game as players of a Traditional Chinese game type: with the
fcitx5 input method and its Chewing (Bopomofo) engine switched on, and under
a Russian keyboard layout. Needs what realwindow.py needs, and fcitx5 and
setxkbmap (see typingdesks.sh).

    typingdesks.py PATH_TO_QUORVEL
"""
import sys
import time

import pyatspi

from harness import fcitx
from harness.process import run
from harness.steps import Steps, check, say, wait_until
from harness.x11 import keep_screenshot, xdo
from harness.x11game import Game

IM = dict(QT_IM_MODULE="fcitx", XMODIFIERS="@im=fcitx")


def press_a_in(game, where, role):
    """A with the focus on a control and Chewing switched on: the count goes
    up by one; what the control shows afterwards."""
    game.a11y.grab_focus(where, role)
    run(["fcitx5-remote", "-o"], check=True)
    wait_until(lambda: fcitx.state() == "2", 3, "Chewing switched on")
    time.sleep(0.5)
    before = int(game.count() or 0)
    game.key("a")
    final = int(game.wait_for_rest(10) or 0)
    check(final == before + 1, f"{final - before} revivals for one a with the focus on {where}")
    return game.text(where) if role == pyatspi.ROLE_TEXT else None


def with_chewing(steps, path):
    game = Game(path, **IM)

    def name_composes():
        game.open_name_dialog()
        game.key("ctrl+a", "BackSpace")
        field = game.a11y.find_shown(pyatspi.ROLE_TEXT, 5)

        def composing():
            # ㄋ while it composes leaves the field's own text empty; an s
            # that went past Chewing, switched on a moment too late, does not.
            run(["fcitx5-remote", "-o"], check=True)
            wait_until(lambda: fcitx.state() == "2", 3, "Chewing switched on in the name field")
            time.sleep(0.3)
            xdo("type", "s")
            time.sleep(0.3)
            if "s" not in field.queryText().getText(0, -1):
                return True
            game.key("ctrl+a", "BackSpace")
            return False
        wait_until(composing, 10, "Chewing composing in the name field", 0.1)
        # ㄋ ㄧ ˇ: 你, then Return to take it from the composition.
        xdo("type", "--delay", "80", "u3")
        time.sleep(0.3)
        keep_screenshot("chewing-name")
        game.key("Return")  # takes 你 from the composition
        time.sleep(0.5)
        if game.visible("姓名"):
            typed = field.queryText().getText(0, -1)
            check("你" in typed, f"the name field holds {typed!r}, not 你")
            game.click("確定", pyatspi.ROLE_PUSH_BUTTON)
        else:
            say("INFO", "the Return that took 你 from the composition confirmed the dialog too")
            typed = "你"
        game.window("Quorvel")
        game.a11y.find(typed, pyatspi.ROLE_LABEL)
        say("INFO", f"the name composed through Chewing: {typed!r}")

    def on_buttons():
        game.focus(game.window("Quorvel"))
        for button in ("結束", "在壹次讓Quorvel^^"):
            press_a_in(game, button, pyatspi.ROLE_PUSH_BUTTON)

    def in_boxes():
        for box in ("時間", "你已經復活"):
            shown = press_a_in(game, box, pyatspi.ROLE_TEXT)
            say("INFO", f"with Chewing on, the {box} box shows {shown!r} after a")
            check("ㄇ" not in (shown or ""), f"Chewing composed in the {box} box: {shown!r}")
        check(game.text("時間").endswith("a"), f"the time box holds {game.text('時間')!r}, not the a")

    steps.scenario(game, [
        ("with fcitx5-chewing on, the name field composes 你", name_composes),
        ("with fcitx5-chewing on, A counts with the focus on each button", on_buttons),
        ("with fcitx5-chewing on, A counts in each box and reaches the time box as a letter", in_boxes),
    ])


def russian(steps, path):
    run(["setxkbmap", "ru"], check=True)
    game = Game(path)

    def keys():
        game.hand_over("x")
        for where, role in (("結束", pyatspi.ROLE_PUSH_BUTTON), ("時間", pyatspi.ROLE_TEXT)):
            game.a11y.grab_focus(where, role)
            before = int(game.count() or 0)
            game.key("Cyrillic_ef")  # the key where a US keyboard has A
            final = int(game.wait_for_rest(10) or 0)
            check(final == before + 1, f"{final - before} revivals for ф with the focus on {where}")
        check(game.text("時間").endswith("ф"), f"the time box holds {game.text('時間')!r}")
        before = int(game.count())
        game.key("Cyrillic_shorti")  # where a US keyboard has Q
        time.sleep(0.5)
        check(int(game.wait_for_rest(5)) == before, "й counted as A")

    try:
        steps.scenario(game, [("under a Russian layout, the key that types ф counts as A, and й does not", keys)])
    finally:
        run(["setxkbmap", "us"], check=True)


def main(argv):
    path = argv[1]
    steps = Steps()
    # Started and waited for without fcitx5-remote, whose first call would
    # have the bus start a second fcitx5 that nothing ends.
    im = fcitx.Fcitx()
    try:
        with_chewing(steps, path)
    finally:
        im.stop()
    russian(steps, path)
    steps.finish()


if __name__ == "__main__":
    main(sys.argv)
