#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the game by keyboard alone with the Orca screen reader listening, as
a player who cannot see the screen would, and checks what Orca says: its
debug log names every utterance (SPEECH OUTPUT). Needs what realwindow.py
needs, Orca, a Traditional Chinese locale, and the settings that
screenreader.sh prepares.

    screenreader.py PATH_TO_QUORVEL
"""
import re
import sys
import time

import pyatspi

from harness.orca import LOCALE, Listening, Orca, orcas_own, untranslated_roles
from harness.process import run
from harness.steps import Failure, Steps, check, say, wait_until
from harness.x11game import Game

LATIN_WORD = re.compile(r"[A-Za-z]{2,}")
# The game's own words in Latin letters: its name and the name field's default.
OWN_LATIN = {"Quorvel", "you", "are", "name", "PS"}
NAME = "小明"


def press(*keys, hold=0.1):
    """Keys held a moment each: with a screen reader listening, a key sent
    and let go at once loses its modifiers."""
    for key in keys:
        parts = key.split("+")
        run(["xdotool", "keydown", *parts], check=True)
        time.sleep(hold)
        run(["xdotool", "keyup", *reversed(parts)], check=True)
        time.sleep(0.15)


def has(*words):
    return lambda u: all(w in u for w in words)


def count_said(n):
    return has("你已經復活：", f"{n}次了")


def play(steps, orca, path):
    ears = Listening(orca)
    # A player's own desktop: no switch forced on, the screen reader's
    # presence is what turns the game's accessibility on.
    everything = orca.mark()
    game = Game(path, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=None, LANG=LOCALE, LC_ALL=LOCALE)
    state = {"count": 0}

    def menu_window():
        game.window("請按選單")
        # Orca may speak before the window is found.
        ears.hear("the menu window opens", lambda: None, has("請按選單", "框架"), timeout=20, since=everything)

    def name_dialog():
        ears.hear("Alt", lambda: press("alt"), has("選單"))
        ears.hear("Down", lambda: press("Down"), has("開始"))
        ears.hear("Return on 開始", lambda: press("Return"), has("姓名", "對話盒"))
        game.key("ctrl+a")
        run(["xdotool", "type", "--delay", "50", NAME], check=True)

    def challenge_window():
        heard = ears.hear("Return in the name dialog", lambda: press("Return"), has("Quorvel", "框架"))
        # Its kind in Orca 43's words, or in AT-SPI's own ones (Debian 13's is English).
        check(any(re.search(r"結束 (推送按鈕|按鈕|button)", u) for u in heard),
              "the focused 結束 button was not read with its role")
        # Orca 43 reads a window's description as it opens; later ones keep
        # it for the player to ask for.
        window = game.a11y.find("Quorvel", pyatspi.ROLE_FRAME)
        check(window.description.startswith("請在鍵盤上按A"), f"the window's description is {window.description!r}")
        say("INFO", "the instruction " + ("read on opening" if any("請在鍵盤上按A" in u for u in heard)
                                          else "is the window's description, not read on opening"))

    def boxes_named_when_empty():
        ears.hear("Tab to 在壹次讓Quorvel^^", lambda: press("Tab"), has("在壹次讓Quorvel"))
        ears.hear("Tab to the empty 時間 box", lambda: press("Tab"), has("時間", "文字"))
        ears.hear("Tab ×3 to the empty count box", lambda: press("Tab", "Tab", "Tab"), has("你已經復活", "文字"))

    def revive_with_focus(where, keys, named):
        def step():
            if keys:
                ears.hear(f"to {where}", lambda: press(*keys), has(*named))
            state["count"] += 1
            heard = ears.hear(f"A with the focus {where}", lambda: press("a"), count_said(state["count"]))
            check(len(heard) <= 2, f"{len(heard)} utterances for one revival")
        return step

    def count_read_whole():
        game.window("Quorvel")
        # Up to two digits, so that a dropped digit shows.
        while state["count"] < 10:
            state["count"] += 1
            ears.hear(f"A ({state['count']})", lambda: press("a"), count_said(state["count"]))
        ears.hear("Tab ×2 to 開始", lambda: press("Tab", "Tab"), has("開始"))
        heard = ears.hear("Tab to the count box at 10", lambda: press("Tab"), has("你已經復活"))
        # The value after the name, or with it: 10, not 1.
        check(any(re.match(r"(你已經復活 文字\. )?10\b", u) for u in heard), "the count was not read whole")

    def mashing():
        mark = orca.mark()
        ears.hear("Tab to 結束", lambda: press("Tab"), has("結束"))
        start = state["count"]
        for _ in range(5):
            press("a", hold=0.05)
        state["count"] += 5
        heard = ears.hear("A ×5 quickly", lambda: None, count_said(state["count"]), timeout=20, quiet=2)
        counts = [u for u in orca.since(mark) if "你已經復活：" in u]
        check(counts and count_said(state["count"])(counts[-1]),
              f"the last count spoken is not the latest: {counts}")
        check(len(heard) <= 5 + 1, f"{len(heard)} utterances for five revivals from {start}")

    def countdown():
        ears.hear("Tab ×3 to 5秒鐘", lambda: press("Tab", "Tab", "Tab"), has("5秒鐘"))
        ears.hear("Space on 5秒鐘", lambda: press("space"))
        ears.hear("Tab to 開始", lambda: press("Tab"), has("開始"))
        ears.hear("Space on 開始, then the countdown", lambda: press("space"), has("時間到"), timeout=12, quiet=0.5)
        said = orca.since(everything)
        for n in ("5", "3", "2", "1"):
            # Orca 43 names the kind first: 通知 3.
            check(any(re.fullmatch(rf"(通知 )?{n}\.?", u) for u in said), f"{n} was not spoken as the countdown reached it")
        check(any("時間到" in u and count_said(state["count"])(u) for u in said),
              "the end was not spoken with the count")

    def nothing_in_english():
        said = [u for u in orca.since(everything) if not orcas_own(u)]
        # Orca 43 reads a selection a letter short (you are nam); the a's
        # are the player's, typed into the 時間 box.
        latin = sorted({w for u in said for w in LATIN_WORD.findall(u)
                        if not any(own.startswith(w) for own in OWN_LATIN) and set(w) != {"a"}
                        and w not in untranslated_roles()})
        check(not latin, f"English in what was spoken: {latin}")

    steps.scenario(game, [
        ("the menu window announced with its title and role", menu_window),
        ("the menu by keyboard, then the name dialog with its title and role", name_dialog),
        ("the challenge window announced as a frame with its title and instruction", challenge_window),
        ("both boxes named with their role on the first Tab, while empty", boxes_named_when_empty),
        ("the count spoken after A in the count box", revive_with_focus("in the count box", [], ["你已經復活"])),
        ("the count spoken after A on a button", revive_with_focus("on 結束", ["Tab"], ["結束"])),
        ("the count spoken after A in the 時間 box",
         revive_with_focus("in the 時間 box", ["Tab", "Tab"], ["時間"])),
        ("the count box read whole with its name", count_read_whole),
        ("A mashed: the latest count heard, no utterance per frame", mashing),
        ("the countdown's last seconds and its end spoken", countdown),
        ("nothing in English from the game or the toolkit", nothing_in_english),
    ])
    say("INFO", "all that Orca said: " + " / ".join(orca.since(0)))


def main(argv):
    orca = Orca()
    steps = Steps()
    try:
        wait_until(lambda: orca.mark() > 0, 30, "Orca to speak")
        play(steps, orca, argv[1])
    except Failure as e:
        steps.fail(str(e))
    finally:
        orca.stop()
    steps.finish()


if __name__ == "__main__":
    main(sys.argv)
