#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the built game natively on a real Wayland compositor, as a player
with only a keyboard would: a headless sway with no Xwayland, keys through
wtype, the eyes through grim, the windows through sway's own view of them,
and the boxes read through AT-SPI. Runs as an ordinary user inside its own
D-Bus session, with XDG_RUNTIME_DIR set (see wayland.sh).

    wayland.py PATH_TO_QUORVEL APP_ID
"""
import json
import os
import subprocess
import sys
import time

from harness import (Accessible, Failure, Process, Steps, check, green, red, say, share,
                     wait_for_rest, wait_until)

GAME, APP_ID = sys.argv[1], sys.argv[2]
RUNTIME = os.environ["XDG_RUNTIME_DIR"]


class Sway:
    """A headless sway with one 1280x1024 output and no X server."""

    def __init__(self):
        config = os.path.join(RUNTIME, "sway.config")
        with open(config, "w") as f:
            f.write("xwayland disable\noutput HEADLESS-1 resolution 1280x1024 position 0 0\n")
        env = dict(os.environ, WLR_BACKENDS="headless", WLR_HEADLESS_OUTPUTS="1", WLR_RENDERER="pixman",
                   WLR_LIBINPUT_NO_DEVICES="1")
        before = set(os.listdir(RUNTIME))
        self.log = open(os.path.join(RUNTIME, "sway.log"), "w")
        self.server = Process(["sway", "-c", config], env=env, stdout=self.log, stderr=subprocess.STDOUT)

        def sockets():
            new = set(os.listdir(RUNTIME)) - before
            wayland = [n for n in new if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in new if n.startswith("sway-ipc.")]
            return (wayland[0], ipc[0]) if wayland and ipc else None
        wayland, ipc = wait_until(sockets, 20, "sway's sockets")
        os.environ["WAYLAND_DISPLAY"] = wayland
        os.environ["SWAYSOCK"] = os.path.join(RUNTIME, ipc)
        # A headless seat has no keyboard until a client offers one: this one
        # stays for the whole run, and each key is sent by a wtype of its own.
        self.keyboard = Process(["wtype", "-s", "100000000"])
        wait_until(lambda: self.seat_has_keyboard(), 10, "a keyboard on the seat")

    def seat_has_keyboard(self):
        inputs = json.loads(self.msg("-t", "get_inputs"))
        return any(i.get("type") == "keyboard" for i in inputs)

    def msg(self, *args):
        return subprocess.run(["swaymsg", *args], check=True, capture_output=True, text=True).stdout

    def views(self, pid):
        """The windows of a process, each as sway reports it."""
        found = []

        def walk(node):
            if node.get("pid") == pid and node.get("type") in ("con", "floating_con"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.msg("-t", "get_tree")))
        return found

    def stop(self):
        self.keyboard.stop()
        self.server.stop()
        self.log.close()


def key(*names):
    for name in names:
        subprocess.run(["wtype", "-k", name], check=True)
        time.sleep(0.12)


def chord(modifier, name):
    subprocess.run(["wtype", "-M", modifier, "-k", name, "-m", modifier], check=True)
    time.sleep(0.12)


def type_text(text):
    subprocess.run(["wtype", "-d", "20", "--", text], check=True)


def keep_screenshot(name):
    if os.environ.get("QUORVEL_SHOTS"):
        subprocess.run(["grim", os.path.join(os.environ["QUORVEL_SHOTS"], f"wayland-{name}.png")], check=True)


def screenshot(x, y, w, h):
    """RGB bytes of a rectangle of the output."""
    ppm = subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} {w}x{h}", "-"], check=True,
                         capture_output=True).stdout
    # "P6", "width height" and "255" on lines of their own, then the pixels.
    _, size, _, rest = ppm.split(b"\n", 3)
    check(size.split() == [str(w).encode(), str(h).encode()], f"grim gave a {size!r} picture")
    return rest


class Game(Process):
    def __init__(self, sway):
        self.sway = sway
        env = dict(os.environ, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        super().__init__([GAME], env=env)
        self.a11y = Accessible(self.proc.pid)

    def windows(self):
        return self.sway.views(self.proc.pid)

    def window(self, title, timeout=20):
        """A window of the game once sway reports the same place for it twice."""
        last = [None]

        def settled():
            for view in self.windows():
                if view.get("name") == title and view.get("visible"):
                    place = (view["rect"], view["window_rect"])
                    if place == last[0]:
                        return view
                    last[0] = place
                    return None
            last[0] = None
            return None
        return wait_until(settled, timeout, f"window {title!r}", 0.1)

    def origin(self, title):
        view = self.window(title)
        return view["rect"]["x"] + view["window_rect"]["x"], view["rect"]["y"] + view["window_rect"]["y"]

    def titles(self):
        return sorted(v.get("name") for v in self.windows())

    def close(self, title):
        """What a compositor sends when the user closes a window."""
        self.sway.msg(f'[pid={self.proc.pid} title="^{title}$"]', "kill")

    def count(self):
        return self.a11y.text("你已經復活")

    def shot_of(self, name, role):
        """What the screen shows where the control is: a Wayland client knows
        only where it lies in its window, sway where the window is."""
        x, y = self.origin("Quorvel")
        cx, cy, w, h = self.a11y.extents(name, role, relative_to_window=True)
        return screenshot(x + cx, y + cy, w, h)

    def frame_area(self):
        return self.shot_of("屍體", self.a11y.pyatspi.ROLE_IMAGE)

    def count_box(self):
        return self.shot_of("你已經復活", self.a11y.pyatspi.ROLE_TEXT)

    def wait_for_rest(self, timeout=10):
        return wait_for_rest(self, timeout, quiet=1.0)

    def focus_on(self, name, role, most=10):
        """Tabs until the control has the focus."""
        for _ in range(most):
            if self.a11y.focused(name, role):
                return
            key("Tab")
        raise Failure(f"Tab never reached {name}")

    def open_menu(self, down):
        """Alt alone puts the menu bar in keyboard mode; Down opens 選單."""
        key("Alt_L", "Down", *(["Down"] * down), "Return")


def full_session(steps, sway):
    game = Game(sway)
    atspi = game.a11y.pyatspi
    name = "Tester <b>x</b>"

    def only_menu():
        view = game.window("請按選單")
        time.sleep(0.3)
        check(game.titles() == ["請按選單"], f"windows at start: {game.titles()}")
        check(view.get("shell") == "xdg_shell", f"shell {view.get('shell')}")
        check(view.get("app_id") == APP_ID, f"app_id {view.get('app_id')!r}, the desktop entry is {APP_ID!r}")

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
        light = lambda r, g, b: min(r, g, b) > 220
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
        game.open_menu(0)
        dialog = game.window("姓名")
        keep_screenshot("name-dialog")
        check(dialog.get("shell") == "xdg_shell" and dialog.get("app_id") == APP_ID,
              f"dialog: shell {dialog.get('shell')}, app_id {dialog.get('app_id')!r}")
        chord("ctrl", "a")
        type_text(name)
        key("Return")
        challenge = game.window("Quorvel")
        check(challenge.get("shell") == "xdg_shell" and challenge.get("app_id") == APP_ID,
              f"challenge window: shell {challenge.get('shell')}, app_id {challenge.get('app_id')!r}")
        wait_until(lambda: game.titles() == ["Quorvel"], 3, f"the menu window to go: {game.titles()}")
        game.a11y.find(name, atspi.ROLE_LABEL)
        check(game.count() == "", "count box not empty at start")

    def press_a(where, role, then):
        def run():
            game.focus_on(where, role)
            before = int(game.count() or 0)
            key("a")
            time.sleep(0.4)
            check(share(game.frame_area(), green) > 0.5, "no frame picture on screen during the run")
            keep_screenshot("revival")
            final = int(game.wait_for_rest())
            check(final == before + 1, f"count went from {before} to {final}")
            check(share(game.frame_area(), green) < 0.02, "frame area not empty after the run")
            box = game.count_box()
            check(share(box, red) * len(box) // 3 >= 10, "no red digits in the count box")
            if then:
                then()
        return run

    def letter_in_box():
        check(game.a11y.text("時間") == "a", f"the time box holds {game.a11y.text('時間')!r}")
        key("BackSpace")

    def countdown():
        before = int(game.count())
        game.focus_on("5秒鐘", atspi.ROLE_RADIO_BUTTON)
        key("space")
        check(game.a11y.has_state("5秒鐘", atspi.ROLE_RADIO_BUTTON, atspi.STATE_CHECKED), "5秒鐘 not selected")
        game.focus_on("開始", atspi.ROLE_PUSH_BUTTON)
        key("Return")
        seen = []
        start = time.monotonic()
        pressed = 0
        while time.monotonic() - start < 9 and (not seen or seen[-1] != "0"):
            t = game.a11y.text("時間")
            if t and (not seen or seen[-1] != t):
                seen.append(t)
                if t == "3":
                    check(not game.a11y.showing("10秒鐘", atspi.ROLE_RADIO_BUTTON), "10秒鐘 shown during the countdown")
            if pressed < 2 and time.monotonic() - start > 1.2 + 1.5 * pressed:
                key("a")
                pressed += 1
            time.sleep(0.05)
        check(seen[-3:] == ["2", "1", "0"] and seen[0] in ("5", "4"), f"countdown showed {seen}")
        wait_until(lambda: game.a11y.showing("10秒鐘", atspi.ROLE_RADIO_BUTTON), 3, "10秒鐘 back after 0")
        check(int(game.wait_for_rest(20)) == before + 2, "presses during the countdown not counted")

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


def closing(steps, sway, what, setup):
    game = Game(sway)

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
    game.open_menu(0)
    game.window("姓名")
    game.close("姓名")  # cancels the dialog: the challenge window opens with no name
    game.window("Quorvel")
    game.a11y.find("今日挑戰著：", game.a11y.pyatspi.ROLE_LABEL)
    key("a")
    time.sleep(0.3)
    check(share(game.frame_area(), green) > 0.5, "no run on screen")
    game.close("Quorvel")


if __name__ == "__main__":
    steps = Steps()
    sway = Sway()
    try:
        full_session(steps, sway)
        closing(steps, sway, "to the menu window", close_menu)
        closing(steps, sway, "to the name dialog, then to the challenge window mid-run",
                close_dialog_then_challenge_mid_run)
    finally:
        sway.stop()
    steps.finish()
