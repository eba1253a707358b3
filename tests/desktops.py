#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The menu window's rules under one X11 window manager: shown soon after
the start, its frame centred in the free part of the screen, close alone
offered, and not moved for long by any way of moving a window that the
window manager has. Each way of moving is tried first on a plain Qt window
(the benchmark's naive peer), so that one that moves nothing does not pass
as refused. Started by desktops.sh.

    desktops.py PATH_TO_QUORVEL PATH_TO_PLAIN_QT_PROGRAM WINDOW_MANAGER
"""
import os
import subprocess
import sys
import time

from harness import Steps, check, say, wait_until
from x11session import Panel, X11Program, keep_screenshot, xdo

GAME, PLAIN, WM = sys.argv[1], sys.argv[2], sys.argv[3]
PANEL_HEIGHT = 40
# A sanitizer build starts several times slower; the limit is for a player's build.
SHOWN_WITHIN = 0.15 if not os.environ.get("ASAN_OPTIONS") else 1.5
# After a move the window manager did not refuse, the window is back within this.
BACK_WITHIN = 1.5
# What these window managers offer for every window, whatever a program asks.
# (KWin 6 also offers full screen to fixed-size windows; KWin 5 does not.)
KEPT_BY = {"openbox": {"MINIMIZE", "FULLSCREEN"}, "kwin_x11": {"MINIMIZE", "FULLSCREEN"}, "xfwm4": {"FULLSCREEN"}}


class Window(X11Program):
    def __init__(self, argv, title):
        self.started = time.monotonic()
        super().__init__(argv, env=dict(os.environ, LC_ALL="C.UTF-8"), stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
        self.wid = self.window(title, 10, step=0.002)
        self.shown_after = time.monotonic() - self.started

    def close(self, title):
        """Ends the program and waits until its window has gone from the screen."""
        self.stop()
        wait_until(lambda: not self._search(title), 5, f"window {title!r} gone")

    def off_centre(self):
        return self.frame_off_centre(self.wid)

    def where(self):
        return self.geometry(self.wid)

    def title_bar(self):
        """A point on the title bar, clear of its buttons."""
        fx, fy, fw, fh = self.frame(self.wid)
        x, y = self.where()
        return fx + fw // 3, fy + max(2, (y - fy) // 2)

    def inside(self):
        x, y = self.where()
        w, h = self.size(self.wid)
        return x + w // 2, y + h // 2

    def allowed(self):
        names = self.prop(self.wid, "_NET_WM_ALLOWED_ACTIONS")
        if names is None:
            return None
        return {self.x.get_atom_name(a).replace("_NET_WM_ACTION_", "") for a in names}


def drag(start, modifier=None, steps=12):
    x, y = start
    if modifier:
        xdo("keydown", modifier)
    xdo("mousemove", "--sync", str(x), str(y), "mousedown", "1")
    for _ in range(steps):
        xdo("mousemove_relative", "--sync", "9", "7")
        time.sleep(0.02)
    xdo("mouseup", "1")
    if modifier:
        xdo("keyup", modifier)


def keyboard_move(window):
    """The window menu's Move by keyboard, as most window managers bind it."""
    xdo("windowactivate", "--sync", str(window.wid))
    xdo("key", "alt+F7")
    time.sleep(0.3)
    for _ in range(6):
        xdo("key", "Right")
        time.sleep(0.03)
    xdo("key", "Return")


WAYS = {
    "a title-bar drag": lambda w: drag(w.title_bar()),
    "an Alt+drag": lambda w: drag(w.inside(), "alt"),
    "a Super+drag": lambda w: drag(w.inside(), "super"),
    "the keyboard's Move (Alt+F7)": keyboard_move,
}


def moves_plain_window(way):
    """Whether this way moves a plain Qt window at all here."""
    plain = Window([PLAIN], "naivepeer")
    try:
        time.sleep(0.3)
        before = plain.where()
        WAYS[way](plain)
        time.sleep(0.5)
        return plain.where() != before
    finally:
        plain.close("naivepeer")


def main():
    steps = Steps()
    panel = Panel(PANEL_HEIGHT)
    game = Window([GAME], "請按選單")
    try:
        def shown_soon():
            plain = Window([PLAIN], "naivepeer")
            plain.close("naivepeer")
            say("INFO", f"{WM}: the menu window shown {1000 * game.shown_after:.0f} ms after the start, "
                        f"a plain Qt window {1000 * plain.shown_after:.0f} ms")
            # What the window manager itself takes to show any window is its own.
            # A wait for an answer that never comes (half a second, once) still shows.
            limit = max(SHOWN_WITHIN, plain.shown_after + 0.1)
            check(game.shown_after <= limit, f"shown only after {1000 * game.shown_after:.0f} ms")

        def centred():
            def near():
                try:
                    off = game.off_centre()
                except TypeError:  # no frame extents yet
                    return None
                return off if abs(off[0]) <= 2 and abs(off[1]) <= 2 else None
            try:
                off = wait_until(near, 1.5, "the frame centred")
            finally:
                keep_screenshot(f"desktop-{WM}-menu")
            say("INFO", f"{WM}: frame {game.frame(game.wid)}, {off} px from the free part's centre")

        def close_alone():
            allowed = game.allowed()
            if allowed is None:
                say("INFO", f"{WM} publishes no allowed actions")
                return
            say("INFO", f"{WM} allows: {sorted(allowed)}")
            check("CLOSE" in allowed, "close not allowed")
            extra = allowed & {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "MOVE", "RESIZE", "FULLSCREEN"}
            kept = extra & KEPT_BY.get(WM, set())
            if kept:
                say("INFO", f"{WM} keeps {sorted(kept)} for every window")
            check(not extra - kept, f"also allowed: {sorted(extra - kept)}")

        def no_maximise_on_double_click():
            size = game.size(game.wid)
            x, y = game.title_bar()
            xdo("mousemove", "--sync", str(x), str(y), "click", "--repeat", "2", "--delay", "80", "1")
            time.sleep(0.5)
            check(game.size(game.wid) == size, f"{size} became {game.size(game.wid)}")

        def refuses(way):
            def step():
                if not moves_plain_window(way):
                    say("INFO", f"{WM}: {way} moves no plain Qt window either")
                    return
                xdo("windowactivate", "--sync", str(game.wid))
                before = game.where()
                WAYS[way](game)
                moved = game.where()
                back = wait_until(lambda: game.where() == before, BACK_WITHIN,
                                  f"the window back at {before} (it is at {game.where()})")
                say("INFO", f"{WM}: {way}: " + ("refused" if moved == before else f"moved, then back"))
                check(back, "not back")
            return step

        steps.scenario(game, [
            (f"{WM}: the menu window shown soon after the start", shown_soon),
            (f"{WM}: its frame centred in the free part of the screen", centred),
            (f"{WM}: close alone offered", close_alone),
            (f"{WM}: a double-click on the title bar does not maximise it", no_maximise_on_double_click),
        ] + [(f"{WM}: {way} leaves it where it was", refuses(way)) for way in WAYS])
    finally:
        panel.close()
    steps.finish()


if __name__ == "__main__":
    main()
