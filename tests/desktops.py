#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The menu window's rules under one X11 window manager, or GNOME Shell on
Wayland (where the game is on X11 through Xwayland): shown soon after the
start, its frame centred in the free part of the screen, close alone
offered, and not moved for long by any way of moving a window that the
window manager has. Each way of moving is tried first on a plain Qt window
(the benchmark's naive peer, on X11 too), so that one that moves nothing
does not pass as refused. Started by desktops.sh or gnome.sh.

    desktops.py PATH_TO_QUORVEL PATH_TO_PLAIN_QT_PROGRAM WINDOW_MANAGER|gnome
"""
import os
import subprocess
import sys
import time

from harness.play import drag
from harness.steps import Steps, check, say, skip, wait_until
from harness.x11 import Panel, X11Program, keep_screenshot, xdo

PANEL_HEIGHT = 40
# A sanitizer build starts several times slower; the limit is for a player's build.
SHOWN_WITHIN = 0.15 if not os.environ.get("ASAN_OPTIONS") else 1.5
# After a move the window manager did not refuse, the window is back within this.
BACK_WITHIN = 1.5
# What these window managers offer for every window, whatever a program asks.
# (KWin 6 also offers full screen to fixed-size windows; KWin 5 does not.)
KEPT_BY = {"openbox": {"MINIMIZE", "FULLSCREEN"}, "kwin_x11": {"MINIMIZE", "FULLSCREEN"}, "xfwm4": {"FULLSCREEN"}}


class XdoInput:
    """The mouse and keyboard through XTEST, which X11 window managers see."""

    def __init__(self):
        self.pointer = (0, 0)

    def move(self, x, y):
        xdo("mousemove", "--sync", str(x), str(y))
        self.pointer = (x, y)

    def move_by(self, dx, dy):
        xdo("mousemove_relative", "--sync", str(dx), str(dy))
        self.pointer = (self.pointer[0] + dx, self.pointer[1] + dy)

    def button(self, down):
        xdo("mousedown" if down else "mouseup", "1")

    def click(self, x, y, times=1, gap=0.08):
        self.move(x, y)
        xdo("click", "--repeat", str(times), "--delay", str(int(gap * 1000)), "1")

    def key(self, name, down):
        xdo("keydown" if down else "keyup", name)

    def tap(self, name):
        xdo("key", name)

    def keep_screenshot(self, name):
        keep_screenshot(name)

    def close(self):
        pass


def activate(window):
    xdo("windowactivate", "--sync", str(window.wid))


class Desk:
    """The window manager under test, the input that reaches it, and the
    plain Qt program that each way of moving is tried on first."""

    def __init__(self, wm, plain):
        self.wm, self.plain = wm, plain
        self.gnome = wm == "gnome"
        if self.gnome:
            from harness.gnome import GnomeSession
            self.input = GnomeSession()
        else:
            self.input = XdoInput()

    def plain_window(self):
        # On GNOME it would be on Wayland, where no window can be found from outside.
        return Window([self.plain], "naivepeer", env={"QT_QPA_PLATFORM": "xcb"} if self.gnome else None)

    def drag(self, start, modifier=None):
        drag(self.input, start, modifier)

    def keyboard_move(self, window):
        """The window menu's Move by keyboard, as most window managers bind it."""
        activate(window)
        self.input.key("alt", True)
        self.input.tap("F7")
        self.input.key("alt", False)
        time.sleep(0.3)
        for _ in range(6):
            self.input.tap("Right")
            time.sleep(0.03)
        self.input.tap("Return")

    def ways(self):
        """Each way of moving a window, by name."""
        return {
            "a title-bar drag": lambda w: self.drag(w.title_bar()),
            "an Alt+drag": lambda w: self.drag(w.inside(), "alt"),
            "a Super+drag": lambda w: self.drag(w.inside(), "super"),
            "the keyboard's Move (Alt+F7)": self.keyboard_move,
        }

    def moves_plain_window(self, way):
        """Whether this way moves a plain Qt window at all here."""
        plain = self.plain_window()
        try:
            time.sleep(0.3)
            before = plain.where()
            self.ways()[way](plain)
            time.sleep(0.5)
            return plain.where() != before
        finally:
            plain.close("naivepeer")


class Window(X11Program):
    def __init__(self, argv, title, env=None):
        self.started = time.monotonic()
        super().__init__(argv, env=dict(os.environ, LC_ALL="C.UTF-8", **(env or {})), stdout=subprocess.DEVNULL,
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


def main(argv):
    game_path, wm = argv[1], argv[3]
    steps = Steps()
    # GNOME's top bar is its panel.
    panel = Panel(PANEL_HEIGHT) if wm != "gnome" else None
    desk = Desk(wm, argv[2])
    # A player's window manager has shown windows before; its first one can
    # take it longer (mutter, loading its theme).
    desk.plain_window().close("naivepeer")
    # On GNOME the game itself picks X11: it is started as a player's session
    # starts it, with no QT_QPA_PLATFORM, and it is found on Xwayland or not at all.
    game = Window([game_path], "請按選單")
    try:
        def shown_soon():
            plain = desk.plain_window()
            plain.close("naivepeer")
            say("INFO", f"{wm}: the menu window shown {1000 * game.shown_after:.0f} ms after the start, "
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
                desk.input.keep_screenshot(f"desktop-{wm}-menu")
            say("INFO", f"{wm}: frame {game.frame(game.wid)}, {off} px from the free part's centre")

        def close_alone():
            allowed = game.allowed()
            if allowed is None:
                skip(f"{wm} publishes no allowed actions")
            say("INFO", f"{wm} allows: {sorted(allowed)}")
            check("CLOSE" in allowed, "close not allowed")
            extra = allowed & {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "MOVE", "RESIZE", "FULLSCREEN"}
            kept = extra & KEPT_BY.get(wm, set())
            if kept:
                say("INFO", f"{wm} keeps {sorted(kept)} for every window")
            check(not extra - kept, f"also allowed: {sorted(extra - kept)}")

        def no_maximise_on_double_click():
            size = game.size(game.wid)
            desk.input.click(*game.title_bar(), times=2)
            time.sleep(0.5)
            check(game.size(game.wid) == size, f"{size} became {game.size(game.wid)}")

        def refuses(way):
            def step():
                if not desk.moves_plain_window(way):
                    skip(f"{way} moves no plain Qt window either")
                activate(game)
                before = game.where()
                desk.ways()[way](game)
                moved = game.where()
                wait_until(lambda: game.where() == before, BACK_WITHIN,
                           f"the window back at {before} (it is at {game.where()})")
                say("INFO", f"{wm}: {way}: " + ("refused" if moved == before else "moved, then back"))
            return step

        steps.scenario(game, [
            (f"{wm}: the menu window shown soon after the start", shown_soon),
            (f"{wm}: its frame centred in the free part of the screen", centred),
            (f"{wm}: close alone offered", close_alone),
            (f"{wm}: a double-click on the title bar does not maximise it", no_maximise_on_double_click),
        ] + [(f"{wm}: {way} leaves it where it was", refuses(way)) for way in desk.ways()])
    finally:
        if panel:
            panel.close()
        desk.input.close()
    steps.finish()


if __name__ == "__main__":
    main(sys.argv)
