# SPDX-License-Identifier: GPL-3.0-or-later
"""A headless sway with no X server, and the game natively on Wayland as a
player with only a keyboard drives it: keys through wtype, the eyes through
grim, the windows through sway's own view of them, the boxes through AT-SPI."""
import json
import os
import subprocess
import time

from . import play
from .atspi import Accessible
from .process import Process, run
from .steps import Failure, check, wait_until


class Sway:
    """A headless sway with one 1280x1024 output and no X server, in the
    runtime folder given; its sockets go into this process's environment."""

    def __init__(self, runtime):
        config = os.path.join(runtime, "sway.config")
        with open(config, "w") as f:
            f.write("xwayland disable\noutput HEADLESS-1 resolution 1280x1024 position 0 0\n")
        env = dict(os.environ, WLR_BACKENDS="headless", WLR_HEADLESS_OUTPUTS="1", WLR_RENDERER="pixman",
                   WLR_LIBINPUT_NO_DEVICES="1")
        before = set(os.listdir(runtime))
        self.log = open(os.path.join(runtime, "sway.log"), "w")
        self.server = Process(["sway", "-c", config], env=env, stdout=self.log, stderr=subprocess.STDOUT)

        def sockets():
            new = set(os.listdir(runtime)) - before
            wayland = [n for n in new if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in new if n.startswith("sway-ipc.")]
            return (wayland[0], ipc[0]) if wayland and ipc else None
        wayland, ipc = wait_until(sockets, 20, "sway's sockets")
        os.environ["WAYLAND_DISPLAY"] = wayland
        os.environ["SWAYSOCK"] = os.path.join(runtime, ipc)
        # A headless seat has no keyboard until a client offers one: this one
        # stays for the whole run, and each key is sent by a wtype of its own.
        self.keyboard = Process(["wtype", "-s", "100000000"])
        wait_until(lambda: self.seat_has_keyboard(), 10, "a keyboard on the seat")

    def seat_has_keyboard(self):
        inputs = json.loads(self.msg("-t", "get_inputs"))
        return any(i.get("type") == "keyboard" for i in inputs)

    def msg(self, *args):
        return run(["swaymsg", *args], check=True, capture_output=True, text=True).stdout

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
        run(["wtype", "-k", name], check=True)
        time.sleep(0.12)


def chord(modifier, name):
    run(["wtype", "-M", modifier, "-k", name, "-m", modifier], check=True)
    time.sleep(0.12)


def type_text(text):
    run(["wtype", "-d", "20", "--", text], check=True)


def keep_screenshot(name):
    if os.environ.get("QUORVEL_SHOTS"):
        run(["grim", os.path.join(os.environ["QUORVEL_SHOTS"], f"wayland-{name}.png")], check=True)


def screenshot(x, y, w, h):
    """RGB bytes of a rectangle of the output."""
    ppm = run(["grim", "-t", "ppm", "-g", f"{x},{y} {w}x{h}", "-"], check=True,
                         capture_output=True).stdout
    # "P6", "width height" and "255" on lines of their own, then the pixels.
    _, size, _, rest = ppm.split(b"\n", 3)
    check(size.split() == [str(w).encode(), str(h).encode()], f"grim gave a {size!r} picture")
    return rest


class Game(Process):
    """The game natively on sway's Wayland."""

    def __init__(self, sway, path, **env_extra):
        self.sway = sway
        env = dict(os.environ, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **env_extra)
        super().__init__([path], env=env)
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

    def text(self, name):
        return self.a11y.text(name)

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
        return play.wait_for_rest(self, timeout, quiet=1.0)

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

    def open_name_dialog(self):
        """選單 → 開始 by keyboard; the name dialog's window as sway reports it."""
        self.open_menu(0)
        return self.window("姓名")
