# SPDX-License-Identifier: GPL-3.0-or-later
"""A headless GNOME Shell's mouse, keyboard and screen, through its remote
desktop and screen cast services on the session bus: the only input that
reaches its window management (XTEST through Xwayland moves no window) and
the only screenshot it gives another program. Needs pipewire running in the
same session, and python3-dbus and python3-gi."""
import os
import shutil
import subprocess
import time

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

from .steps import Failure

MUTTER = "org.gnome.Mutter"
BUTTON_LEFT = 272  # BTN_LEFT
# X keysyms of the keys the tests press.
KEYSYMS = {"alt": 0xFFE9, "super": 0xFFEB, "F7": 0xFFC4, "Right": 0xFF53, "Return": 0xFF0D, "Escape": 0xFF1B}


class GnomeSession:
    """One remote desktop session, with a screen cast of the monitor that
    absolute pointer motion is relative to."""

    def __init__(self, monitor="Meta-0"):
        DBusGMainLoop(set_as_default=True)
        bus = dbus.SessionBus()
        desktop = bus.get_object(f"{MUTTER}.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop")
        path = dbus.Interface(desktop, f"{MUTTER}.RemoteDesktop").CreateSession()
        session = bus.get_object(f"{MUTTER}.RemoteDesktop", path)
        self.session = dbus.Interface(session, f"{MUTTER}.RemoteDesktop.Session")
        session_id = session.Get(f"{MUTTER}.RemoteDesktop.Session", "SessionId",
                                 dbus_interface="org.freedesktop.DBus.Properties")
        cast = bus.get_object(f"{MUTTER}.ScreenCast", "/org/gnome/Mutter/ScreenCast")
        path = dbus.Interface(cast, f"{MUTTER}.ScreenCast").CreateSession({"remote-desktop-session-id": session_id})
        cast_session = dbus.Interface(bus.get_object(f"{MUTTER}.ScreenCast", path), f"{MUTTER}.ScreenCast.Session")
        # The pointer drawn into the picture, so that a screenshot shows it.
        self.stream = cast_session.RecordMonitor(monitor, {"cursor-mode": dbus.UInt32(1)})
        nodes = []
        loop = GLib.MainLoop()

        def added(node):
            nodes.append(int(node))
            loop.quit()

        bus.get_object(f"{MUTTER}.ScreenCast", self.stream).connect_to_signal(
            "PipeWireStreamAdded", added, dbus_interface=f"{MUTTER}.ScreenCast.Stream")
        self.session.Start()
        GLib.timeout_add(10000, loop.quit)
        loop.run()
        if not nodes:
            raise Failure("GNOME Shell started no screen cast stream (is pipewire running?)")
        self.node = nodes[0]
        self.pointer = (0, 0)
        # The virtual devices come into being with their first event; a
        # program started before them would get no keyboard.
        self.move(1, 1)
        self.tap("Escape")  # and out of the overview that a session starts in

    def move(self, x, y):
        self.session.NotifyPointerMotionAbsolute(self.stream, float(x), float(y))
        self.pointer = (x, y)

    def move_by(self, dx, dy):
        self.move(self.pointer[0] + dx, self.pointer[1] + dy)

    def button(self, down):
        self.session.NotifyPointerButton(BUTTON_LEFT, down)

    def click(self, x, y, times=1, gap=0.08):
        self.move(x, y)
        for i in range(times):
            if i:
                time.sleep(gap)
            self.button(True)
            self.button(False)

    def key(self, name, down):
        self.session.NotifyKeyboardKeysym(KEYSYMS[name], down)

    def tap(self, name):
        self.key(name, True)
        self.key(name, False)

    def screenshot(self, path):
        """The monitor as a PNG. A frame comes only when something changes,
        so the pointer is nudged to bring one."""
        if not shutil.which("gst-launch-1.0"):
            raise Failure("a screenshot of GNOME needs gstreamer1.0-tools, gstreamer1.0-pipewire "
                          "and gstreamer1.0-plugins-good")
        gst = subprocess.Popen(["gst-launch-1.0", "-q", "pipewiresrc", f"path={self.node}", "num-buffers=1",
                                "always-copy=true", "!", "videoconvert", "!", "pngenc", "snapshot=false", "!",
                                "filesink", f"location={path}"], stdout=subprocess.DEVNULL)
        try:
            x, y = self.pointer
            for i in range(50):
                if gst.poll() is not None:
                    break
                self.move(x + i % 2, y)
                time.sleep(0.1)
            self.move(x, y)
            gst.wait(10)
        finally:
            if gst.poll() is None:
                gst.kill()
                gst.wait()

    def keep_screenshot(self, name):
        """With QUORVEL_SHOTS set to a folder, the whole screen is kept there."""
        folder = os.environ.get("QUORVEL_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            self.screenshot(os.path.join(folder, name + ".png"))

    def close(self):
        try:
            self.session.Stop()
        except dbus.DBusException:
            pass
