# SPDX-License-Identifier: GPL-3.0-or-later
"""A program's windows in a real X server, seen and driven from outside as a
player would: xdotool for the mouse and the keyboard, Xlib for what the
window manager says, ImageMagick for the screen. Needs DISPLAY."""
import os
import time

from .process import Process, run
from .steps import wait_until


def xdo(*args):
    return run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def screenshot(x, y, w, h):
    """RGB bytes of a screen rectangle."""
    return run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "rgb:-"],
                          check=True, capture_output=True).stdout


def keep_screenshot(name):
    """With QUORVEL_SHOTS set to a folder, the whole screen is kept there."""
    folder = os.environ.get("QUORVEL_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        run(["import", "-window", "root", os.path.join(folder, name + ".png")], check=True)


def connect():
    from Xlib import display
    return display.Display()


def work_area(x):
    """The part of the screen that panels leave free: x, y, width, height."""
    from Xlib import X
    root = x.screen().root
    p = root.get_full_property(x.intern_atom("_NET_WORKAREA"), X.AnyPropertyType)
    if p and len(p.value) >= 4:
        return tuple(p.value[:4])
    screen = x.screen()
    return 0, 0, screen.width_in_pixels, screen.height_in_pixels


class X11Program(Process):
    """A running program and its windows."""

    def __init__(self, argv, env=None, **kw):
        super().__init__(argv, env=env, **kw)
        self.x = connect()

    def window(self, title, timeout=20, step=0.05):
        out = wait_until(lambda: self._search(title), timeout, f"window {title!r}", step)
        return int(out.split()[0])

    def _search(self, title):
        r = run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.proc.pid),
                            "--name", f"^{title}$"], capture_output=True, text=True)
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

    def prop(self, wid, name, kind=None):
        from Xlib import X
        window = self.x.create_resource_object("window", wid)
        p = window.get_full_property(self.x.intern_atom(name), X.AnyPropertyType if kind is None else kind)
        return p.value if p else None

    def frame(self, wid):
        """The window manager's frame: left, top, width, height."""
        left, right, top, bottom = self.prop(wid, "_NET_FRAME_EXTENTS")
        x, y = self.geometry(wid)
        w, h = self.size(wid)
        return x - left, y - top, w + left + right, h + top + bottom

    def work_area(self):
        return work_area(self.x)

    def frame_off_centre(self, wid):
        """How far the window's frame lies from the centre of the free part of the screen."""
        fx, fy, fw, fh = self.frame(wid)
        ax, ay, aw, ah = self.work_area()
        return fx + fw / 2 - (ax + aw / 2), fy + fh / 2 - (ay + ah / 2)

    def focus(self, wid):
        xdo("windowfocus", "--sync", str(wid))

    @staticmethod
    def key(*keys):
        xdo("key", "--clearmodifiers", *keys)

    @staticmethod
    def click_at(extents, button="1"):
        x, y, w, h = extents
        xdo("mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", button)

    def wm_close(self, wid):
        """What a window manager sends when the title bar's close box is clicked."""
        from Xlib import X, protocol
        window = self.x.create_resource_object("window", wid)
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.x.flush()

    def autorepeat(self, on):
        from Xlib import X
        self.x.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOn if on else X.AutoRepeatModeOff)
        self.x.sync()


class Panel:
    """A dock along the top of the screen that reserves its height, as a
    desktop's panel does, so that the free part of the screen is not all of it.
    Ready once the window manager has taken its room from the free part."""

    def __init__(self, height):
        from Xlib import Xutil
        self.x = connect()
        screen = self.x.screen()
        self.window = screen.root.create_window(0, 0, screen.width_in_pixels, height, 0, screen.root_depth,
                                                background_pixel=screen.black_pixel)
        # Where it is asked to be, not where the window manager would place it.
        self.window.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.PPosition, x=0, y=0)
        atom = self.x.intern_atom
        self.window.change_property(atom("_NET_WM_WINDOW_TYPE"), atom("ATOM"), 32, [atom("_NET_WM_WINDOW_TYPE_DOCK")])
        # left, right, top, bottom, then where along each edge.
        def reserve():
            self.window.change_property(atom("_NET_WM_STRUT_PARTIAL"), atom("CARDINAL"), 32,
                                        [0, 0, height, 0, 0, 0, 0, 0, 0, screen.width_in_pixels - 1, 0, 0])
            self.window.change_property(atom("_NET_WM_STRUT"), atom("CARDINAL"), 32, [0, 0, height, 0])
        reserve()
        self.window.map()
        self.x.sync()
        # A program started before the window manager has published the
        # new free part would centre itself in the old one. A manager still
        # starting up may miss the panel: one that has not taken its room
        # after a few seconds is shown the panel anew, withdrawn and mapped
        # again, as a panel that restarts would be.
        if self._published("_NET_WORKAREA"):
            asked = [time.monotonic()]

            def reserved():
                if work_area(self.x)[1] == height:
                    return True
                if time.monotonic() - asked[0] > 3:
                    self.window.unmap()
                    self.x.sync()
                    reserve()
                    self.window.map()
                    self.x.sync()
                    asked[0] = time.monotonic()
                return False
            wait_until(reserved, 15, f"the work area below the {height} px panel", 0.2)

    def _published(self, name):
        from Xlib import X
        p = self.x.screen().root.get_full_property(self.x.intern_atom("_NET_SUPPORTED"), X.AnyPropertyType)
        return p is not None and self.x.intern_atom(name) in p.value

    def close(self):
        self.window.destroy()
        self.x.sync()
        self.x.close()
