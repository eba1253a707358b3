#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game on a headless KWin on Wayland with Xwayland, started as a Plasma
session starts a program: which platform it takes with none chosen, the
menu window centred in the free area, every way KWin has of moving a window
and a double-click on its title bar refused (each tried first on a plain Qt
window, the benchmark's naive peer, on the same platform), and A counting
in the challenge window. Then, each
run on its own: the game on Xwayland by the player's QT_QPA_PLATFORM=xcb,
the same steps as the first run, and on native Wayland by the player's
QT_QPA_PLATFORM=wayland, which it keeps. On KWin 5 and KWin 6 alike.
Input through KWin's fake input, window facts from KWin's scripts, the
count through AT-SPI. Last, the menu window centred below a panel, on
each platform. Started by plasma.sh.

    plasma.py PATH_TO_QUORVEL PATH_TO_PLAIN_QT_PROGRAM APP_ID
"""
import os
import re
import sys
import time

from harness.atspi import Accessible
from harness.kwin import KWin
from harness.play import drag
from harness.process import Process, environment, run
from harness.steps import Failure, Skipped, Steps, check, say, skip, wait_until
from harness.x11 import Panel

# After a move that KWin did not refuse, the window is back within this.
BACK_WITHIN = 1.5
# A move that KWin carries out shows in its geometry within this.
MOVED_WITHIN = 2
PANEL_HEIGHT = 40


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")


class Program(Process):
    """A program on the session, its windows as KWin reports them."""

    def __init__(self, kwin, argv, platform, **env):
        self.kwin = kwin
        changes = dict(QT_QPA_PLATFORM=platform, LC_ALL="C.UTF-8", **env)
        super().__init__(argv, env=environment(os.environ, **changes))

    def windows(self):
        return self.kwin.windows(self.proc.pid)

    def window(self, caption, timeout=20):
        """The window once KWin reports the same frame for it twice."""
        last = [None]

        def settled():
            found = [w for w in self.windows() if w["caption"] == caption]
            frame = found[0]["frame"] if found else None
            if frame is not None and frame == last[0]:
                return found[0]
            last[0] = frame
            return None
        return wait_until(settled, timeout, f"window {caption!r}", 0.1)

    def frame(self, caption):
        found = [w for w in self.windows() if w["caption"] == caption]
        check(found, f"no window {caption!r} any more")
        return found[0]["frame"]

    def x11_windows(self, caption):
        """Its windows of that title on Xwayland, as an X11 program sees them."""
        r = run(["xdotool", "search", "--all", "--pid", str(self.proc.pid), "--name", f"^{caption}$"],
                capture_output=True, text=True, timeout=10)
        return r.stdout.split()

    def close(self, caption):
        """Ends the program and waits until KWin no longer has its window."""
        self.stop()
        wait_until(lambda: not any(w["caption"] == caption for w in self.kwin.windows()), 5,
                   f"window {caption!r} gone")


class Game(Program):
    def __init__(self, kwin, path, platform):
        super().__init__(kwin, [path], platform, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.a11y = Accessible(self.proc.pid)

    def count(self):
        return int(self.a11y.text("你已經復活") or 0)


class Moves:
    """Every way KWin has of moving a window (or of maximising it), by
    name, and a plain Qt window to try each on first."""

    def __init__(self, kwin, plain):
        self.kwin, self.input, self.plain = kwin, kwin.input, plain

    def drag(self, start, modifier=None):
        drag(self.input, start, modifier)

    def double_click(self, at):
        self.input.move(*at)
        for i in range(2):
            if i:
                time.sleep(0.08)
            self.input.button(True)
            self.input.button(False)

    def arrows_then_return(self):
        """What moves a window in KWin's keyboard Move, and ends it. Each
        key has been handled by KWin when tap() returns."""
        for _ in range(6):
            self.input.tap("Right")
            time.sleep(0.03)
        self.input.tap("Return")

    def alt_f7(self):
        self.input.key("Alt", True)
        self.input.tap("F7")
        self.input.key("Alt", False)
        self.arrows_then_return()

    def window_move_shortcut(self):
        self.kwin.shortcut("Window Move")
        self.arrows_then_return()

    @staticmethod
    def title_bar(frame):
        """A point on the title bar, clear of its buttons."""
        x, y, w, _ = frame
        return x + w // 3, y + 12

    @staticmethod
    def inside(frame):
        x, y, w, h = frame
        return x + w // 2, y + h // 2

    def ways(self):
        """Each way, done to a window with the frame given."""
        return {
            "a title-bar drag": lambda frame: self.drag(self.title_bar(frame)),
            "a Meta+drag": lambda frame: self.drag(self.inside(frame), "Meta"),
            "the keyboard's Move (Alt+F7)": lambda frame: self.alt_f7(),
            'KWin\'s "Window Move" shortcut, then the arrow keys': lambda frame: self.window_move_shortcut(),
            # KWin maximises on it: the frame would change all the same.
            "a double-click on the title bar": lambda frame: self.double_click(self.title_bar(frame)),
        }

    def moves_plain_window(self, way, platform):
        """Whether this way moves (or resizes) a plain Qt window at all here."""
        plain = Program(self.kwin, [self.plain], platform)
        try:
            before = plain.window("naivepeer")["frame"]
            self.kwin.activate(plain.proc.pid, "naivepeer")
            self.ways()[way](before)
            try:
                wait_until(lambda: plain.frame("naivepeer") != before, MOVED_WITHIN, "the plain window moved")
                return True
            except Failure:
                return False
        finally:
            plain.close("naivepeer")


def scenario(steps, kwin, moves, path, app_id, platform):
    """The steps for one start of the game: platform None is a Plasma
    session's start, with no QT_QPA_PLATFORM."""
    started = time.monotonic()
    game = Game(kwin, path, platform)
    label = "started as Plasma starts it" if platform is None else f"QT_QPA_PLATFORM={platform}"
    # The platform the game took; the plain window goes on the same one.
    taken = []

    def on_xwayland():
        menu = game.window("請按選單")
        x11 = bool(game.x11_windows("請按選單"))
        taken.append("xcb" if menu["x11"] else "wayland")
        say("INFO", f"{label}: the menu window is " + (
            f"an X11 window on Xwayland ({kwin.xdisplay}), class {menu['resourceClass']!r}" if menu["x11"] else
            f"a native Wayland window, app_id {menu['desktopFileName']!r}") +
            f"; KWin: moveable {menu['moveable']}, minimisable {menu['minimizable']}")
        check(menu["x11"] == x11, f"KWin says X11 {menu['x11']}, Xwayland has {'a' if x11 else 'no'} window of it")
        if platform is None:
            check(menu["x11"], f"with no QT_QPA_PLATFORM on Plasma on Wayland the game stayed on native Wayland, "
                  f"though Xwayland answers on {kwin.xdisplay}: it should go there, as it does on GNOME on "
                  "Wayland, to keep the menu window's rules")
        else:
            check(menu["x11"], "not on Xwayland")

    def centred():
        frame = game.window("請按選單")["frame"]
        ax, ay, aw, ah = kwin.free_area()
        off = (frame[0] + frame[2] / 2 - (ax + aw / 2), frame[1] + frame[3] / 2 - (ay + ah / 2))
        say("INFO", f"{label}: frame {frame}, free area {ax},{ay} {aw}x{ah}: {off} px from its centre")
        check(abs(off[0]) <= 2 and abs(off[1]) <= 2, f"the frame lies {off} px from the free area's centre")

    def refuses(way):
        def step():
            if not moves.moves_plain_window(way, taken[0] if taken else platform):
                skip(f"{way} changes no plain Qt window either")
            before = game.window("請按選單")["frame"]
            kwin.activate(game.proc.pid, "請按選單")
            moves.ways()[way](before)
            moved = game.frame("請按選單")
            try:
                wait_until(lambda: game.frame("請按選單") == before, BACK_WITHIN, "the window back")
            except Failure:
                menu = game.window("請按選單")
                raise Failure(f"its frame went from {before} to {menu['frame']}; KWin has it as "
                              + ("an X11" if menu["x11"] else "a native Wayland")
                              + f" window, moveable {menu['moveable']}, maximisable {menu['maximizable']}")
            say("INFO", f"{label}: {way}: " + ("refused" if moved == before else "moved, then back"))
        return step

    def a_counts():
        game.window("請按選單")
        kwin.activate(game.proc.pid, "請按選單")
        # Alt alone puts the menu bar in keyboard mode; Down opens 選單, Return takes 開始.
        kwin.input.tap("Alt")
        kwin.input.tap("Down")
        atspi = game.a11y.pyatspi
        wait_until(lambda: game.a11y.showing("開始", atspi.ROLE_MENU_ITEM), 5, "選單 open, 開始 in it")
        kwin.input.tap("Return")
        game.window("姓名")
        kwin.input.tap("Return")
        game.window("Quorvel")
        kwin.activate(game.proc.pid, "Quorvel")
        before = game.count()
        kwin.input.tap("a")
        time.sleep(0.3)
        kwin.input.tap("a")
        wait_until(lambda: game.count() == before + 2, 10,
                   f"the count from {before} to {before + 2} (it is {game.count()})", 0.1)

    def with_screenshot(name, fn):
        def step():
            try:
                fn()
            except Skipped:
                raise
            except Exception:
                kwin.keep_screenshot(f"plasma-{platform or 'default'}-{name}")
                raise
        return step

    named = [(f"{label}: " + ("Xwayland chosen" if platform is None else "on Xwayland"), "platform", on_xwayland),
             (f"{label}: the menu window's frame centred in the free area", "centred", centred)]
    named += [(f"{label}: {way} leaves the menu window where it was, as large", slug(way), refuses(way))
              for way in moves.ways()]
    named += [(f"{label}: A in the challenge window counts", "count", a_counts)]
    steps.scenario(game, [(what, with_screenshot(name, fn)) for what, name, fn in named])
    say("INFO", f"{label}: {time.monotonic() - started:.1f} s")


def centred_below_panel(steps, kwin, path, platform):
    """With a panel taking the top of the screen, as Plasma's own does: an
    X11 dock reserving its height, whose room KWin takes from the free area."""
    label = "started as Plasma starts it" if platform is None else f"QT_QPA_PLATFORM={platform}"
    panel = Panel(PANEL_HEIGHT)
    try:
        wait_until(lambda: kwin.free_area()[1] == PANEL_HEIGHT, 10, f"KWin's free area below the {PANEL_HEIGHT} px panel")
        game = Game(kwin, path, platform)

        def centred():
            frame = game.window("請按選單")["frame"]
            ax, ay, aw, ah = kwin.free_area()
            off = (frame[0] + frame[2] / 2 - (ax + aw / 2), frame[1] + frame[3] / 2 - (ay + ah / 2))
            say("INFO", f"{label}, a {PANEL_HEIGHT} px panel: frame {frame}, free area {ax},{ay} {aw}x{ah}: "
                        f"{off} px from its centre")
            check(abs(off[0]) <= 2 and abs(off[1]) <= 2, f"the frame lies {off} px from the free area's centre")
        steps.scenario(game, [(f"{label}: below a {PANEL_HEIGHT} px panel, the frame centred in the free area",
                               centred)])
    finally:
        panel.close()


def stays_native(steps, kwin, path, app_id):
    started = time.monotonic()
    game = Game(kwin, path, "wayland")

    def native():
        menu = game.window("請按選單")
        say("INFO", f"QT_QPA_PLATFORM=wayland: KWin has the menu window as {'X11' if menu['x11'] else 'Wayland'} "
                    f"window of pid {menu['pid']}, app_id {menu['desktopFileName']!r}")
        check(not menu["x11"], "KWin has it as an X11 window")
        check(menu["desktopFileName"] == app_id, f"app_id {menu['desktopFileName']!r}, the desktop entry is {app_id!r}")
        windows = game.x11_windows("請按選單")
        check(not windows, f"Xwayland has windows of it: {windows}")

    steps.scenario(game, [("the player's QT_QPA_PLATFORM=wayland: the game stays a native Wayland client", native)])
    say("INFO", f"QT_QPA_PLATFORM=wayland: {time.monotonic() - started:.1f} s")


def main(argv):
    path, plain, app_id = argv[1], argv[2], argv[3]
    started = time.monotonic()
    steps = Steps()
    kwin = KWin(os.environ["XDG_RUNTIME_DIR"])
    say("INFO", f"KWin up with Xwayland on {kwin.xdisplay} in {time.monotonic() - started:.1f} s"
                + (" (a plain copy of kwin_wayland: the installed one may not start here)" if kwin.copied else ""))
    try:
        moves = Moves(kwin, plain)
        scenario(steps, kwin, moves, path, app_id, None)
        # The player's own choice of Xwayland holds the same.
        scenario(steps, kwin, moves, path, app_id, "xcb")
        stays_native(steps, kwin, path, app_id)
        centred_below_panel(steps, kwin, path, None)
        centred_below_panel(steps, kwin, path, "xcb")
    finally:
        kwin.stop()
    say("INFO", f"the whole run: {time.monotonic() - started:.1f} s")
    steps.finish()


if __name__ == "__main__":
    main(sys.argv)
