#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the built game through a real X server, as a player would: the mouse
and the keyboard through xdotool, the eyes through screenshots, and a screen
reader's ears through AT-SPI. Needs DISPLAY and a D-Bus session bus.

    realwindow.py PATH_TO_QUORVEL
"""
import os
import subprocess
import sys
import time

import pyatspi
from Xlib import X, Xatom, display as xdisplay, protocol

GAME = sys.argv[1] if len(sys.argv) > 1 else "quorvel"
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
        out = xdo("getwindowgeometry", "--shell", str(wid))
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"])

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

        @step("one press of A plays the frames, then empties the area and counts 1 in red")
        def one_press():
            game.key("a")
            time.sleep(0.45)
            check(share(frame_area(game, challenge), green) > 0.5, "no green frame area during the run")
            wait_until(lambda: count(game) == "1", 3, "the count to show 1")
            time.sleep(0.2)
            check(share(frame_area(game, challenge), green) < 0.02, "frame area not empty after the run")
            box = count_box(game, challenge)
            check(share(box, red) * len(box) // 3 >= 10, "no red digits in the count box")
        one_press()

        @step("two quick presses add two")
        def two_presses():
            game.key("a")
            time.sleep(0.15)
            game.key("a")
            wait_until(lambda: count(game) == "3", 5, "the count to show 3")
            check(wait_for_rest(game, challenge, 10) == "3", "count moved on past 3")
        two_presses()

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
    full_session()
    close_box("of the menu window ends the game", close_menu)
    close_box("of the menu window does nothing while the name dialog is open", close_with_dialog_open)
    close_box("of the challenge window during a run ends the game", close_during_run)
    close_box("of the challenge window during a countdown ends the game", close_during_countdown)
    print(f"{results['passed']} passed, {results['failed']} failed", flush=True)
    sys.exit(1 if results["failed"] else 0)
