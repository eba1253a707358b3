# SPDX-License-Identifier: GPL-3.0-or-later
"""fcitx5 as a player of a Traditional Chinese game runs it: the US keyboard
and Chewing (Bopomofo), Chewing one switch away, the switch for every
window at once. Needs a D-Bus session; its settings go into the settings
folder of this process's environment."""
import os
import subprocess

from .process import Process, run
from .steps import wait_until

CONFIG = "[Behavior]\nShareInputState=All\n"
PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=chewing

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=chewing
Layout=

[GroupOrder]
0=Default
"""


def configure():
    home = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.environ["HOME"], ".config")
    folder = os.path.join(home, "fcitx5")
    os.makedirs(folder, exist_ok=True)
    for name, text in (("config", CONFIG), ("profile", PROFILE)):
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


def state():
    """For the focused window: 1 for the plain keyboard, 2 when the input
    method composes; 0 with no window of its own focused."""
    return run(["fcitx5-remote"], capture_output=True, text=True).stdout.strip()


def switch_on(where="the focused window"):
    """Chewing on for the focused window, once fcitx5 says so: until its
    input context is focused there is nothing to switch."""
    def on():
        if state() == "2":
            return True
        run(["fcitx5-remote", "-o"], check=True)
        return state() == "2"
    wait_until(on, 5, f"Chewing switched on in {where}", 0.1)


def on_the_bus():
    """Whether fcitx5 owns its name, asked without starting it: fcitx5-remote
    would have the bus start one of its own, which nothing here would end."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                          GLib.Variant("(s)", ("org.fcitx.Fcitx5",)), None, Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


class Fcitx(Process):
    """fcitx5, configured, once it owns its name on the session bus."""

    def __init__(self):
        configure()
        super().__init__(["fcitx5"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(on_the_bus, 20, "fcitx5 on the session bus", 0.1)
        # Its name comes before its remote control answers; asked only now,
        # once it owns the name, the bus has none of its own to start.
        wait_until(lambda: run(["fcitx5-remote"], capture_output=True).returncode == 0, 20,
                   "fcitx5 to answer its remote control", 0.1)

    def stop(self):
        super().stop()
        wait_until(lambda: not on_the_bus(), 10, "fcitx5 gone from the session bus", 0.1)
