#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the game by keyboard alone with the Orca screen reader listening, as
a player who cannot see the screen would, and checks what Orca says: its
debug log names every utterance (SPEECH OUTPUT). Needs what realwindow.py
needs, Orca, a Traditional Chinese locale, and the settings that
screenreader.sh prepares.

    screenreader.py PATH_TO_QUORVEL
"""
import functools
import importlib.util
import os
import pty
import re
import signal
import subprocess
import threading
import time

import pyatspi

from harness import Failure, Steps, check, say, wait_until
from realwindow import Game

SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\{")
LATIN_WORD = re.compile(r"[A-Za-z]{2,}")
# The game's own words in Latin letters: its name and the name field's default.
OWN_LATIN = {"Quorvel", "you", "are", "name", "PS"}
LOCALE = "zh_TW.UTF-8"
NAME = "小明"


class Orca:
    """Orca, started as a desktop starts it, with its debug log on a
    terminal of its own: Python writes a terminal line by line, a file only
    when a block is full."""

    def __init__(self):
        master, terminal = pty.openpty()
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", "/usr/bin/orca", "--replace", "--debug-file=/dev/stdout"],
            stdin=subprocess.DEVNULL, stdout=terminal, stderr=subprocess.DEVNULL,
            env=dict(os.environ, LANG=LOCALE, LC_ALL=LOCALE), start_new_session=True)
        os.close(terminal)
        self.master = master
        self.said = []  # (when, utterance)
        self.lock = threading.Lock()
        # QUORVEL_ORCA_LOG names a file for all that Orca logs.
        log = os.environ.get("QUORVEL_ORCA_LOG")
        self.log = open(log, "wb", buffering=0) if log else None
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            if self.log:
                self.log.write(chunk)
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                m = SPEECH.search(line.decode("utf-8", "replace"))
                if m:
                    with self.lock:
                        self.said.append((time.monotonic(), m.group(1).strip()))

    def mark(self):
        with self.lock:
            return len(self.said)

    def since(self, mark):
        with self.lock:
            return [text for _, text in self.said[mark:]]

    def stop(self):
        # Orca ignores SIGTERM and SIGINT.
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait()
        os.close(self.master)


class Listening:
    """One thing the player does, and what Orca says after it."""

    def __init__(self, orca):
        self.orca = orca

    def hear(self, what, action, expect=None, timeout=8, quiet=1.0, since=None):
        """Does action, then waits until something said matches expect (with
        none, for nothing in particular) and Orca has been quiet for a
        moment; prints and returns all it said (since the mark given)."""
        mark = self.orca.mark() if since is None else since
        action()
        heard = []
        start = time.monotonic()

        def done():
            heard[:] = self.orca.since(mark)
            if expect is None:
                last = max([start] + [t for t, _ in self.orca.said[mark:]])
                return time.monotonic() - last > quiet
            if not any(expect(u) for u in heard):
                return False
            with self.orca.lock:
                last = self.orca.said[-1][0]
            return time.monotonic() - last > quiet
        try:
            wait_until(done, timeout, what, 0.1)
        finally:
            say("HEARD", f"{what}: " + (" / ".join(heard) if heard else "(nothing)"))
        return heard


@functools.cache
def orcas_messages():
    folder = importlib.util.find_spec("orca").submodule_search_locations[0]
    with open(os.path.join(folder, "messages.py"), encoding="utf-8") as f:
        return f.read()


def orcas_own(utterance):
    """Whether Orca says this of its own, in English where its Chinese
    translation lacks the message (Text unselected.)."""
    return f'"{utterance}"' in orcas_messages()


@functools.cache
def untranslated_roles():
    """The kinds of control that AT-SPI itself has no Chinese name for
    (Debian 13's says "button"): the screen reader's words, not the game's."""
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    if not hasattr(Atspi, "role_get_localized_name"):  # AT-SPI before 2.50 names none itself
        return set()
    roles = (Atspi.Role(n) for n in range(int(Atspi.Role.LAST_DEFINED)))
    return {Atspi.role_get_name(r) for r in roles if Atspi.role_get_localized_name(r) == Atspi.role_get_name(r)}


def press(*keys, hold=0.1):
    """Keys held a moment each: with a screen reader listening, a key sent
    and let go at once loses its modifiers."""
    for key in keys:
        parts = key.split("+")
        subprocess.run(["xdotool", "keydown", *parts], check=True)
        time.sleep(hold)
        subprocess.run(["xdotool", "keyup", *reversed(parts)], check=True)
        time.sleep(0.15)


def has(*words):
    return lambda u: all(w in u for w in words)


def count_said(n):
    return has("你已經復活：", f"{n}次了")


def play(steps, orca):
    ears = Listening(orca)
    # A player's own desktop: no switch forced on, the screen reader's
    # presence is what turns the game's accessibility on.
    everything = orca.mark()
    game = Game(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=None, LANG=LOCALE, LC_ALL=LOCALE)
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
        subprocess.run(["xdotool", "type", "--delay", "50", NAME], check=True)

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


if __name__ == "__main__":
    orca = Orca()
    steps = Steps()
    try:
        wait_until(lambda: orca.mark() > 0, 30, "Orca to speak")
        play(steps, orca)
    except Failure as e:
        steps.failed += 1
        say("FAIL!", str(e))
    finally:
        orca.stop()
    steps.finish()
