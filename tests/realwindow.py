#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the built game through a real X server under a window manager, as a
player would: the mouse and the keyboard through xdotool, the eyes through
screenshots, and a screen reader's ears through AT-SPI. Needs DISPLAY, a
window manager and a D-Bus session bus. With QUORVEL_SHOTS set to a folder,
it keeps the screenshots of menus and windows there.

    realwindow.py PATH_TO_QUORVEL
"""
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib
from Xlib import X, Xatom, display as xdisplay, protocol

GAME = sys.argv[1] if len(sys.argv) > 1 else "quorvel"
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHOTS = os.environ.get("QUORVEL_SHOTS")
LATIN_WORD = re.compile(r"[A-Za-z]{2,}")
results = {"passed": 0, "failed": 0}


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_until(predicate, timeout, what, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise Failure("timed out: " + what)


def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def screenshot(x, y, w, h):
    """RGB bytes of a screen rectangle."""
    return subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "rgb:-"],
                          check=True, capture_output=True).stdout


def keep_screenshot(name):
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name + ".png")], check=True)


def share(pixels, test):
    n = len(pixels) // 3
    hits = sum(1 for i in range(n) if test(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]))
    return hits / max(n, 1)


def green(r, g, b):
    return g > 200 and r < 60 and b < 60


def red(r, g, b):
    return r > 200 and g < 80 and b < 80


class Game:
    """One running copy of the game."""

    def __init__(self):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8")
        self.proc = subprocess.Popen([GAME], env=env)
        self.x = xdisplay.Display()

    def window(self, title, timeout=20):
        out = wait_until(lambda: self._search(title), timeout, f"window {title!r}")
        return int(out.split()[0])

    def _search(self, title):
        r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.proc.pid), "--name", f"^{title}$"],
                           capture_output=True, text=True)
        return r.stdout.strip()

    def visible(self, title):
        return bool(self._search(title))

    def geometry(self, wid):
        """Where the window's client area lies on the screen."""
        window = self.x.create_resource_object("window", wid)
        origin = window.translate_coords(self.x.screen().root, 0, 0)
        return -origin.x, -origin.y

    def size(self, wid):
        g = self.x.create_resource_object("window", wid).get_geometry()
        return g.width, g.height

    def prop(self, wid, name, kind=X.AnyPropertyType):
        window = self.x.create_resource_object("window", wid)
        p = window.get_full_property(self.x.intern_atom(name), kind)
        return p.value if p else None

    def frame(self, wid):
        """The window manager's frame: left, top, width, height."""
        left, right, top, bottom = self.prop(wid, "_NET_FRAME_EXTENTS")
        x, y = self.geometry(wid)
        w, h = self.size(wid)
        return x - left, y - top, w + left + right, h + top + bottom

    def focus(self, wid):
        xdo("windowfocus", "--sync", str(wid))

    def key(self, *keys):
        xdo("key", "--clearmodifiers", *keys)

    def app(self):
        def find():
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                try:
                    if app is not None and app.get_process_id() == self.proc.pid:
                        return app
                except Exception:
                    pass
            return None
        return wait_until(find, 20, "the game on the accessibility bus", 0.2)

    def find(self, name, role=None, timeout=10):
        def look():
            return pyatspi.utils.findDescendant(
                self.app(), lambda a: a is not None and a.name == name and (role is None or a.getRole() == role))
        return wait_until(look, timeout, f"accessible {name!r}", 0.1)

    def text(self, name):
        acc = self.find(name, pyatspi.ROLE_TEXT)
        return acc.queryText().getText(0, -1)

    def showing(self, name, role):
        return self.find(name, role).getState().contains(pyatspi.STATE_SHOWING)

    def click(self, name, role=None):
        acc = self.find(name, role)
        ext = wait_until(lambda: self._extents(acc), 5, f"{name!r} on screen")
        xdo("mousemove", "--sync", str(ext[0] + ext[2] // 2), str(ext[1] + ext[3] // 2), "click", "1")

    @staticmethod
    def _extents(acc):
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height) if e.width > 0 and e.height > 0 else None

    def menu(self, item):
        self.click("選單", pyatspi.ROLE_MENU_ITEM)
        self.click(item, pyatspi.ROLE_MENU_ITEM)

    def wm_close(self, wid):
        """What a window manager sends when the title bar's close box is clicked."""
        window = self.x.create_resource_object("window", wid)
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.x.flush()

    def autorepeat(self, on):
        self.x.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOn if on else X.AutoRepeatModeOff)
        self.x.sync()

    def exit_status(self, timeout=10):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def step(what):
    def wrap(fn):
        def run(*args):
            try:
                fn(*args)
                results["passed"] += 1
                print(f"PASS   : {what}", flush=True)
            except Exception as e:  # a failed step stops its scenario
                results["failed"] += 1
                print(f"FAIL!  : {what}: {e}", flush=True)
                raise
        return run
    return wrap


def hand_over(game, typed_name):
    menu = game.window("請按選單")
    game.focus(menu)
    game.menu("開始")
    dialog = game.window("姓名")
    game.focus(dialog)
    game.key("ctrl+a")
    xdo("type", "--delay", "20", typed_name)
    game.key("Return")
    challenge = game.window("Quorvel")
    game.focus(challenge)
    return challenge


class PopupEvents:
    """Popup menus are not in the application's accessible tree: a screen
    reader hears of each as it is shown."""
    def __init__(self):
        self.shown = []
        self.others = 0  # anything else shown or hidden
        pyatspi.Registry.registerEventListener(self._heard, "object:state-changed:showing")

    def _heard(self, event):
        try:
            if event.source.getRole() == pyatspi.ROLE_POPUP_MENU:
                if event.detail1:
                    self.shown.append(event.source)
            else:
                self.others += 1
        except Exception:
            self.others += 1

    def pump(self):
        for _ in range(200):
            if not GLib.MainContext.default().iteration(False):
                break

    def next(self, timeout=5):
        def look():
            GLib.MainContext.default().iteration(False)
            return self.shown.pop(0) if self.shown else None
        return wait_until(look, timeout, "a popup menu", 0.02)


POPUPS = None


def popup_entries():
    """The entries of the popup menu just shown, as a screen reader reads them."""
    popup = POPUPS.next()
    return [popup.getChildAtIndex(i).name for i in range(popup.childCount)]


def check_chinese_menu(game, where):
    entries = popup_entries()
    keep_screenshot("context-menu-" + where)
    # After a tab stands the shortcut, named as the keys are labelled (Ctrl+Z).
    latin = [e for e in entries if LATIN_WORD.search(e.split("\t")[0])]
    game.key("Escape")
    entries = [e for e in entries if e]
    check(len(entries) >= 6 and not latin, f"menu of the {where}: {entries}")
    return entries


def right_click(game, name, role):
    GLib.MainContext.default().iteration(False)
    POPUPS.shown.clear()
    acc = game.find(name, role) if name else wait_until(
        lambda: pyatspi.utils.findDescendant(game.app(), lambda a: a is not None and a.getRole() == role
                                             and a.getState().contains(pyatspi.STATE_SHOWING)),
        10, f"a {role}")
    e = wait_until(lambda: game._extents(acc), 5, f"{name!r} on screen")
    xdo("mousemove", "--sync", str(e[0] + e[2] // 2), str(e[1] + e[3] // 2), "click", "3")


def clear_box(game, name):
    game.click(name, pyatspi.ROLE_TEXT)
    game.key("End")
    for _ in range(len(game.text(name))):
        game.key("BackSpace")
    wait_until(lambda: game.text(name) == "", 3, f"{name} emptied")


def count(game):
    return game.text("你已經復活")


def frame_area(game, challenge):
    x, y = game.geometry(challenge)
    return screenshot(x + 128, y + 408, 160, 120)


def count_box(game, challenge):
    x, y = game.geometry(challenge)
    return screenshot(x + 504, y + 312, 97, 41)


def wait_for_rest(game, challenge, timeout):
    """Until the frame area has been empty, and the count unchanged, for a while."""
    last = [None, time.monotonic()]

    def at_rest():
        now = count(game)
        empty = share(frame_area(game, challenge), green) < 0.02
        if now != last[0] or not empty:
            last[0], last[1] = now, time.monotonic()
            return False
        return time.monotonic() - last[1] > 1.5
    wait_until(at_rest, timeout, "the revivals to finish", 0.2)
    return last[0]


def full_session():
    game = Game()
    try:
        @step("only the menu window opens, centred")
        def start():
            menu = game.window("請按選單")
            check(not game.visible("Quorvel"), "challenge window open at start")
            x, y = game.geometry(menu)
            screen = game.x.screen()
            check(abs(x + 162 - screen.width_in_pixels // 2) <= 3, f"menu window not centred: x={x}")
        start()

        @step("the menu window's frame is centred and a drag of its title bar does not move it")
        def unmovable():
            menu = game.window("請按選單")
            fx, fy, fw, fh = game.frame(menu)
            screen = game.x.screen()
            off = (fx + fw / 2 - screen.width_in_pixels / 2, fy + fh / 2 - screen.height_in_pixels / 2)
            check(abs(off[0]) <= 2 and abs(off[1]) <= 2, f"frame centre {off} px from the screen's")
            before = game.geometry(menu)
            grip_y = fy + (game.geometry(menu)[1] - fy) // 2
            xdo("mousemove", "--sync", str(fx + 60), str(grip_y), "mousedown", "1")
            for _ in range(12):
                xdo("mousemove_relative", "--sync", "9", "7")
                time.sleep(0.02)
            xdo("mouseup", "1")
            time.sleep(0.3)
            check(game.geometry(menu) == before, f"moved from {before} to {game.geometry(menu)}")
        unmovable()

        @step("the windows carry the game's icon and a WM_CLASS the desktop entry names")
        def identity():
            with open(os.path.join(SOURCE, "data", "org.quorvel.Quorvel.desktop.in"), encoding="utf-8") as f:
                wm_class = re.search(r"^StartupWMClass=(.*)$", f.read(), re.M).group(1)
            menu = game.window("請按選單")
            for wid in [menu]:
                names = game.prop(wid, "WM_CLASS").decode().split("\0")
                check(names[1] == wm_class, f"WM_CLASS {names} against StartupWMClass={wm_class}")
                icon = game.prop(wid, "_NET_WM_ICON", Xatom.CARDINAL)
                check(icon is not None and len(icon) > 2, "no _NET_WM_ICON")
                sizes, i = [], 0
                while i + 2 <= len(icon):
                    w, h = icon[i], icon[i + 1]
                    if w == 48:
                        pixels = icon[i + 2:i + 2 + w * h]
                        # The figure's green ground, the game's own picture.
                        greenish = sum(1 for p in pixels if (p >> 8) & 0xFF > 200 and (p >> 16) & 0xFF < 80)
                        check(greenish > w * h // 4, "the 48 px icon is not the game's")
                    sizes.append(w)
                    i += 2 + w * h
                check(48 in sizes, f"icon sizes {sizes}")
        identity()

        @step("現在時間 reveals a clock that moves every second")
        def clock():
            game.focus(game.window("請按選單"))
            game.menu("現在時間")
            first = wait_until(lambda: game.text("現在時間"), 3, "a time in the clock box")
            second = wait_until(lambda: (t := game.text("現在時間")) != first and t, 3, "the clock to move")
            check(first[-2:] != second[-2:], f"seconds did not change: {first} {second}")
        clock()

        name = "Tester <b>x</b>"
        challenge = None

        @step("開始 asks for the name and opens the challenge window with it, as plain text")
        def start_game():
            nonlocal challenge
            challenge = hand_over(game, name)
            check(not game.visible("請按選單"), "menu window still shown")
            game.find(name, pyatspi.ROLE_LABEL)
            check(count(game) == "", "count box not empty at start")
        start_game()

        @step("the challenge window carries the game's icon and WM_CLASS too")
        def challenge_identity():
            names = game.prop(challenge, "WM_CLASS").decode().split("\0")
            check(names[1] == "quorvel", f"WM_CLASS {names}")
            check(game.prop(challenge, "_NET_WM_ICON", Xatom.CARDINAL) is not None, "no _NET_WM_ICON")
            keep_screenshot("challenge-window")
        challenge_identity()

        @step("the right-click menus of both boxes are in Chinese")
        def context_menus():
            for name, where in (("時間", "time-box"), ("你已經復活", "count-box")):
                right_click(game, name, pyatspi.ROLE_TEXT)
                entries = check_chinese_menu(game, where)
            print(f"INFO   : the boxes' menu reads {entries}", flush=True)
            game.focus(challenge)
        context_menus()

        @step("one press of A plays the frames, then empties the area and counts 1 in red, "
              "and a screen reader hears of no frame")
        def one_press():
            POPUPS.pump()
            POPUPS.others = 0
            game.key("a")
            time.sleep(0.45)
            check(share(frame_area(game, challenge), green) > 0.5, "no green frame area during the run")
            wait_until(lambda: count(game) == "1", 3, "the count to show 1")
            time.sleep(0.2)
            check(share(frame_area(game, challenge), green) < 0.02, "frame area not empty after the run")
            box = count_box(game, challenge)
            check(share(box, red) * len(box) // 3 >= 10, "no red digits in the count box")
            time.sleep(0.3)
            POPUPS.pump()
            check(POPUPS.others == 0, f"{POPUPS.others} things shown or hidden during one run")
        one_press()

        @step("two quick presses add two")
        def two_presses():
            game.key("a")
            time.sleep(0.15)
            game.key("a")
            wait_until(lambda: count(game) == "3", 5, "the count to show 3")
            check(wait_for_rest(game, challenge, 10) == "3", "count moved on past 3")
        two_presses()

        @step("abc typed quickly reaches the time box and the count box in order, with one run for the a")
        def typing_order():
            for name in ("時間", "你已經復活"):
                before = int(count(game))
                clear_box(game, name)
                xdo("type", "--delay", "40", "abc")
                time.sleep(0.2)
                mid_run = game.text(name)
                final = int(wait_for_rest(game, challenge, 10))
                check(mid_run == "abc", f"{name} showed {mid_run!r} during the run")
                check(final == before + 1, f"{final - before} runs for one a")
                if name == "時間":
                    check(game.text(name) == "abc", f"time box holds {game.text(name)!r}")
        typing_order()

        @step("a burst of A in the time box: one run and one letter for each press")
        def burst():
            before = int(count(game))
            clear_box(game, "時間")
            xdo("type", "--delay", "60", "a" * 10)
            final = int(wait_for_rest(game, challenge, 30))
            check(game.text("時間") == "a" * 10, f"time box holds {game.text('時間')!r}")
            check(final == before + 10, f"{final - before} runs for ten presses")
            clear_box(game, "時間")
            game.click("在壹次讓Quorvel^^", pyatspi.ROLE_PUSH_BUTTON)  # harmless at rest; the box loses the focus
        burst()

        @step("A held down for two seconds nests a run for every repeat, and all of them count")
        def held():
            game.autorepeat(True)
            xdo("keydown", "a")
            time.sleep(2)
            xdo("keyup", "a")
            final = int(wait_for_rest(game, challenge, 180))
            print(f"INFO   : two seconds of a held A gave {final - 3} revivals", flush=True)
            check(final >= 3 + 5, f"only {final - 3} revivals from a held key")
            check(game.proc.poll() is None, "the game died")
        held()

        @step("a 5-second countdown runs in the time box while A goes on counting")
        def countdown():
            before = int(count(game))
            game.click("5秒鐘", pyatspi.ROLE_RADIO_BUTTON)
            game.click("開始", pyatspi.ROLE_PUSH_BUTTON)
            game.focus(challenge)
            check(not game.showing("10秒鐘", pyatspi.ROLE_RADIO_BUTTON), "10秒鐘 still shown during the countdown")
            seen, shots = [], []
            start = time.monotonic()
            pressed = 0
            while time.monotonic() - start < 9 and (not seen or seen[-1] != "0"):
                t = game.text("時間")
                if t and (not seen or seen[-1] != t):
                    seen.append(t)
                    x, y = game.geometry(challenge)
                    shots.append(screenshot(x + 112, y + 184, 65, 33))
                if pressed < 2 and time.monotonic() - start > 1.2 + 1.5 * pressed:
                    game.key("a")
                    pressed += 1
                time.sleep(0.05)
            check(seen[-3:] == ["2", "1", "0"] and seen[0] in ("5", "4"), f"countdown showed {seen}")
            check(len(set(shots)) >= 3, "the time box did not change on screen")
            wait_until(lambda: game.showing("10秒鐘", pyatspi.ROLE_RADIO_BUTTON), 3, "10秒鐘 back after 0")
            check(int(wait_for_rest(game, challenge, 20)) == before + 2, "presses during the countdown not counted")
        countdown()

        @step("在壹次讓Quorvel^^ during a run: the run goes on and counts")
        def hide_button():
            before = int(count(game))
            game.key("a")
            time.sleep(0.35)
            game.click("在壹次讓Quorvel^^", pyatspi.ROLE_PUSH_BUTTON)
            check(int(wait_for_rest(game, challenge, 10)) == before + 1, "the run did not finish and count")
        hide_button()

        @step("結束 ends the game with status 0")
        def end():
            game.click("結束", pyatspi.ROLE_PUSH_BUTTON)
            check(game.exit_status() == 0, f"exit status {game.proc.returncode}")
        end()
    except Exception:
        pass
    finally:
        game.stop()


def pasted_name():
    game = Game()
    clipboard = None
    try:
        @step("the name dialog's field has a Chinese menu, and a pasted three-line name shows on one line")
        def run():
            nonlocal clipboard
            menu = game.window("請按選單")
            game.focus(menu)
            game.menu("開始")
            dialog = game.window("姓名")
            game.focus(dialog)
            keep_screenshot("name-dialog")
            right_click(game, None, pyatspi.ROLE_TEXT)  # the dialog's only field
            check_chinese_menu(game, "name-field")
            clipboard = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1"], stdin=subprocess.PIPE)
            clipboard.stdin.write("王小明\n第二行\r\n第三行".encode())
            clipboard.stdin.close()
            time.sleep(0.3)
            game.focus(dialog)
            game.key("ctrl+a")
            game.key("ctrl+v")
            game.key("Return")
            challenge = game.window("Quorvel")
            game.focus(challenge)
            # One line of text; the narrow label still wraps it at its spaces.
            game.find("王小明 第二行  第三行", pyatspi.ROLE_LABEL)
            keep_screenshot("pasted-name")
        run()
    except Exception:
        pass
    finally:
        if clipboard and clipboard.poll() is None:
            clipboard.kill()
        game.stop()


def close_box(what, setup):
    game = Game()
    try:
        @step(f"the close box {what}")
        def run():
            setup(game)
            check(game.exit_status(10) == 0, f"exit status {game.proc.returncode}")
        run()
    except Exception:
        pass
    finally:
        game.stop()


def close_menu(game):
    game.wm_close(game.window("請按選單"))


def close_with_dialog_open(game):
    menu = game.window("請按選單")
    game.focus(menu)
    game.menu("開始")
    dialog = game.window("姓名")
    game.wm_close(menu)  # blocked by the dialog, as on any desktop
    time.sleep(1)
    check(game.proc.poll() is None and game.visible("姓名"), "closing the blocked menu window did something")
    game.wm_close(dialog)  # the dialog's own close box cancels it
    challenge = game.window("Quorvel")
    game.focus(challenge)
    check(game.find("今日挑戰著：", pyatspi.ROLE_LABEL) is not None, "no challenge window")
    game.wm_close(challenge)


def close_during_run(game):
    challenge = hand_over(game, "x")
    game.key("a")
    time.sleep(0.3)
    game.wm_close(challenge)


def close_during_countdown(game):
    challenge = hand_over(game, "x")
    game.click("15秒鐘", pyatspi.ROLE_RADIO_BUTTON)
    game.click("開始", pyatspi.ROLE_PUSH_BUTTON)
    wait_until(lambda: game.text("時間") == "14", 5, "the countdown to run")
    game.wm_close(challenge)


if __name__ == "__main__":
    POPUPS = PopupEvents()
    full_session()
    pasted_name()
    close_box("of the menu window ends the game", close_menu)
    close_box("of the menu window does nothing while the name dialog is open", close_with_dialog_open)
    close_box("of the challenge window during a run ends the game", close_during_run)
    close_box("of the challenge window during a countdown ends the game", close_during_countdown)
    print(f"{results['passed']} passed, {results['failed']} failed", flush=True)
    sys.exit(1 if results["failed"] else 0)
