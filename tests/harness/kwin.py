# SPDX-License-Identifier: GPL-3.0-or-later
"""A headless KWin on Wayland with Xwayland, as a Plasma session starts it,
seen and driven from outside: the mouse and the keyboard through KWin's
fake-input protocol (the only input that reaches its window management),
what KWin knows of each window through scripts it runs, its shortcuts
through its global shortcut service, and the screen through its screenshot
service. Needs the session bus KWin is to use, and python3-dbus."""
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import time

import dbus

from .process import Process
from .steps import Failure, wait_until

# Linux input codes (linux/input-event-codes.h) of what the tests press.
BTN_LEFT = 0x110
KEYS = {"Escape": 1, "Tab": 15, "Return": 28, "a": 30, "Alt": 56, "space": 57, "F7": 65, "Up": 103, "Left": 105,
        "Right": 106, "Down": 108, "Meta": 125}


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class NotOffered(Failure):
    pass


class FakeInput:
    """A Wayland client of KWin's own that sends pointer and keyboard events
    as if from a device (org_kde_kwin_fake_input, version 4). The wire
    protocol is spoken here directly: these few requests need no library."""

    DISPLAY, REGISTRY, SYNC, DEVICE = 1, 2, 3, 4
    AUTHENTICATE, BUTTON, MOTION_ABSOLUTE, KEY = 0, 2, 9, 10

    def __init__(self, runtime, display):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(os.path.join(runtime, display))
        self.buffer = b""
        self.next_id = self.SYNC
        self.globals = {}
        self.request(self.DISPLAY, 1, struct.pack("<I", self.REGISTRY))  # wl_display.get_registry
        self.roundtrip()
        name, version = self.globals.get("org_kde_kwin_fake_input", (None, 0))
        if name is None or version < 4:
            self.sock.close()
            raise NotOffered(f"KWin offers no fake input of version 4 (offered: {version or 'none'})")
        self.next_id = self.DEVICE + 1
        self.request(self.REGISTRY, 0, struct.pack("<I", name) + self.string("org_kde_kwin_fake_input")
                     + struct.pack("<II", 4, self.DEVICE))
        self.request(self.DEVICE, self.AUTHENTICATE, self.string("Quorvel tests") + self.string("plays the game"))
        self.roundtrip()
        self.pointer = (0, 0)

    @classmethod
    def offered(cls, runtime, display):
        """A connection with the device, or None while KWin offers none."""
        try:
            return cls(runtime, display)
        except NotOffered:
            return None

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def request(self, target, opcode, args=b""):
        self.sock.sendall(struct.pack("<II", target, (8 + len(args)) << 16 | opcode) + args)

    def roundtrip(self):
        """Until KWin has handled every request sent before (wl_display.sync)."""
        callback = self.next_id
        self.next_id += 1
        self.request(self.DISPLAY, 0, struct.pack("<I", callback))
        while True:
            sender, opcode, body = self.event()
            if sender == self.DISPLAY and opcode == 0:  # wl_display.error
                _, code, length = struct.unpack_from("<III", body)
                raise Failure(f"KWin refused fake input: {body[12:12 + length - 1].decode()} ({code})")
            if sender == self.REGISTRY and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                self.globals[interface] = (name, struct.unpack_from("<I", body, 8 + length + (-length % 4))[0])
            if sender == callback and opcode == 0:  # wl_callback.done
                return

    def event(self):
        while True:
            if len(self.buffer) >= 8:
                sender, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) >= size:
                    body, self.buffer = self.buffer[8:size], self.buffer[size:]
                    return sender, word & 0xFFFF, body
            data = self.sock.recv(65536)
            if not data:
                raise Failure("KWin closed the fake input connection")
            self.buffer += data

    def move(self, x, y):
        self.request(self.DEVICE, self.MOTION_ABSOLUTE, struct.pack("<ii", round(x * 256), round(y * 256)))
        self.roundtrip()
        self.pointer = (x, y)

    def move_by(self, dx, dy):
        self.move(self.pointer[0] + dx, self.pointer[1] + dy)

    def button(self, down):
        self.request(self.DEVICE, self.BUTTON, struct.pack("<II", BTN_LEFT, 1 if down else 0))
        self.roundtrip()

    def key(self, name, down):
        self.request(self.DEVICE, self.KEY, struct.pack("<II", KEYS[name], 1 if down else 0))
        self.roundtrip()

    def tap(self, name):
        self.key(name, True)
        self.key(name, False)

    def close(self):
        self.sock.close()


class KWin:
    """kwin_wayland --virtual --xwayland with one 1280x1024 output, in the
    runtime folder given, on the session bus of this process's environment.
    Its Wayland and X11 displays go into this process's environment."""

    def __init__(self, runtime, width=1280, height=1024):
        self.runtime = runtime
        self.log_path = os.path.join(runtime, "kwin.log")
        self.log = open(self.log_path, "w")
        self.allow_this_program()
        self.x11_socket_folder()
        # Its scripts' print() goes into its log, where the answers are read.
        env = dict(os.environ, QT_LOGGING_RULES="kwin_scripting.debug=true")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        args = ["--virtual", "--xwayland", "--socket", "wayland-0", "--width", str(width), "--height", str(height)]
        program = shutil.which("kwin_wayland")
        if program is None:
            raise Failure("no kwin_wayland (the kwin-wayland package)")
        self.copied = False
        try:
            self.server = Process([program, *args], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        except PermissionError:
            # Debian's binary carries a file capability (to raise its own
            # limits) that a container's bounding set may lack, and then it
            # cannot start at all. A plain copy needs none; it keeps the
            # name, under which alone KWin loads its own Qt platform.
            program = os.path.join(runtime, "kwin_wayland")
            shutil.copy(shutil.which("kwin_wayland"), program)
            self.copied = True
            self.server = Process([program, *args], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.bus = dbus.SessionBus()
        self.scripts = 0
        try:
            wait_until(lambda: self.up("org.kde.KWin") and self.up("org.kde.kglobalaccel"), 60,
                       "KWin on the session bus")
            self.xdisplay = wait_until(self.x_display, 60, "KWin's X11 display")
            os.environ["WAYLAND_DISPLAY"] = "wayland-0"
            os.environ["DISPLAY"] = self.xdisplay
            # KWin 6 starts Xwayland only for the first X11 client: this one.
            wait_until(self.x_answers, 60, f"Xwayland answering on {self.xdisplay}")
            self.xwayland_pid = wait_until(self.xwayland, 10, "Xwayland, KWin's child")[0]
            self.input = wait_until(lambda: FakeInput.offered(runtime, "wayland-0"), 30,
                                    "KWin offering its fake input to the tests")
        except Exception:
            self.stop()
            raise

    @staticmethod
    def allow_this_program():
        """KWin offers its fake input (and its screenshots) only to the
        programs whose desktop entry asks for them, found by the executable
        of the client: an entry of this session's own for the interpreter
        running the tests, as a tool installed for the purpose would have.
        KWin takes the first entry it finds for the executable, and Debian
        has one for the interpreter: this one has its name, so that in this
        session it is the only one."""
        data = os.environ.get("XDG_DATA_HOME") or os.path.join(os.environ["HOME"], ".local", "share")
        folder = os.path.join(data, "applications")
        os.makedirs(folder, exist_ok=True)
        executable = os.path.realpath("/proc/self/exe")
        entry = os.path.join(folder, os.path.basename(executable) + ".desktop")
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Quorvel tests' driver\nNoDisplay=true\n"
                    f"Exec={executable}\n"
                    "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"
                    "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n")
        # KWin finds the entry in KDE's cache of desktop entries. The rebuild
        # it would start itself is a Qt 5 program that finds no Wayland
        # platform without Qt 5's: the cache is made here, before KWin looks,
        # and the folders dated before it, since a folder changed in the
        # cache's own second makes it stale to KWin.
        menu = KWin.applications_menu()
        past = time.time() - 10
        for path in (entry, folder, data) + ((menu, os.path.dirname(menu)) if menu else ()):
            os.utime(path, (past, past))
        # KWin 6 (Debian 13) reads the cache of KDE Frameworks 6.
        tool = shutil.which("kbuildsycoca6") or shutil.which("kbuildsycoca5")
        if tool:
            subprocess.run([tool, "--noincremental"], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                           capture_output=True, check=True, timeout=60)

    @staticmethod
    def applications_menu():
        """KDE Frameworks 6 takes the applications into the cache only by
        way of the XDG applications menu, which Plasma's session brings and
        KWin alone does not (KDE Frameworks 5 ships its own). Where there
        is none, this session gets one that takes in every entry; the menu
        made, or None."""
        config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.environ["HOME"], ".config")
        dirs = [config] + (os.environ.get("XDG_CONFIG_DIRS") or "/etc/xdg").split(":")
        name = os.environ.get("XDG_MENU_PREFIX", "") + "applications.menu"
        if any(os.path.exists(os.path.join(d, "menus", name)) for d in dirs if d):
            return None
        folder = os.path.join(config, "menus")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/>"
                    "<Include><All/></Include></Menu>\n")
        return path

    @staticmethod
    def x11_socket_folder():
        """KWin 6 puts Xwayland's socket into /tmp/.X11-unix but, unlike
        KWin 5, does not make the folder, which a booted system has from
        systemd-tmpfiles and a fresh container lacks: it is made here as
        tmpfiles would, and kept, as that folder always is."""
        folder = "/tmp/.X11-unix"
        try:
            os.mkdir(folder)
            os.chmod(folder, 0o1777)
        except FileExistsError:
            pass

    def up(self, name):
        if self.server.proc.poll() is not None:
            raise Failure(f"KWin ended (status {self.server.proc.returncode}); it said:\n" + self.said())
        return bool(self.bus.name_has_owner(name))

    def said(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()[-4000:]

    def x_display(self):
        """The X11 display KWin holds: the one named on its Xwayland's
        command line, or (KWin 6, before any X11 client) the one whose lock
        file KWin wrote with its own PID."""
        found = self.xwayland()
        if found:
            return found[1]
        for name in os.listdir("/tmp"):
            number = re.fullmatch(r"\.X([0-9]+)-lock", name)
            try:
                with open(os.path.join("/tmp", name)) as f:
                    if number and int(f.read().strip() or 0) == self.server.proc.pid:
                        return ":" + number[1]
            except (OSError, ValueError):
                continue
        return None

    def xwayland(self):
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                if parent != self.server.proc.pid:
                    continue
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    args = f.read().decode().split("\0")
            except (OSError, ValueError, IndexError):
                continue
            display = next((a for a in args[1:] if a.startswith(":")), None)
            if os.path.basename(args[0]) == "Xwayland" and display:
                return int(pid), display
        return None

    def x_answers(self):
        return subprocess.run(["xprop", "-root", "-display", self.xdisplay], capture_output=True,
                              timeout=10).returncode == 0

    def script(self, body, timeout=10):
        """What a KWin script prints with answer(value), as JSON; the script
        is gone again afterwards."""
        self.scripts += 1
        token = f"quorvel-{os.getpid()}-{self.scripts}"
        path = os.path.join(self.runtime, token + ".js")
        with open(path, "w") as f:
            # KWin 6 renamed its list of windows.
            f.write(f"function answer(value) {{ print('{token} ' + JSON.stringify(value)); }}\n"
                    "function windowList() { return workspace.windowList ? workspace.windowList() "
                    f": workspace.clientList(); }}\n{body}\n")
        scripting = dbus.Interface(self.bus.get_object("org.kde.KWin", "/Scripting"), "org.kde.kwin.Scripting")
        try:
            if int(scripting.loadScript(path, token, signature="ss")) < 0:
                raise Failure("KWin loaded no script")
            scripting.start()

            def printed():
                with open(self.log_path, errors="replace") as f:
                    for line in f:
                        at = line.find(token + " ")
                        if at >= 0:
                            return [json.loads(line[at + len(token) + 1:])]
                return None
            return wait_until(printed, timeout, "a KWin script's answer", 0.02)[0]
        finally:
            scripting.unloadScript(token)
            os.remove(path)

    def windows(self, pid=None):
        """Every window KWin manages (of one process): caption, frame,
        whether it is an X11 one, what it allows, and more."""
        return self.script("""
var found = [];
var all = windowList();
for (var i = 0; i < all.length; ++i) {
    var w = all[i];
    if (%s && w.pid != %d) continue;
    var g = w.frameGeometry;
    // KWin 6 gives no window id to scripts: its class says X11 instead.
    var x11 = w.windowId !== undefined || String(w).indexOf("KWin::X11Window(") == 0;
    found.push({caption: w.caption, pid: w.pid, x11: x11, windowId: w.windowId || 0,
                frame: [g.x, g.y, g.width, g.height], resourceClass: w.resourceClass,
                desktopFileName: w.desktopFileName, active: w.active, moveable: w.moveable,
                resizeable: w.resizeable, minimizable: w.minimizable, maximizable: w.maximizable,
                closeable: w.closeable});
}
answer(found);""" % ("true" if pid is not None else "false", pid or 0))

    def free_area(self):
        """The part of the screen that panels leave free: x, y, width, height."""
        a = self.script("answer(workspace.clientArea(KWin.MaximizeArea, workspace.activeScreen, "
                        "workspace.currentDesktop));")
        return a["x"], a["y"], a["width"], a["height"]

    def activate(self, pid, caption):
        """Makes the window active, as a click on it in the task bar would."""
        self.script("""
var all = windowList();
for (var i = 0; i < all.length; ++i) {
    if (all[i].pid != %d || all[i].caption != %s) continue;
    if (workspace.windowList) workspace.activeWindow = all[i]; else workspace.activeClient = all[i];
}
answer(true);""" % (pid, json.dumps(caption)))

    def shortcut(self, name):
        """Invokes one of KWin's global shortcuts by name, as its key would."""
        component = self.bus.get_object("org.kde.kglobalaccel", "/component/kwin")
        dbus.Interface(component, "org.kde.kglobalaccel.Component").invokeShortcut(name)

    def screenshot(self, path):
        """The whole screen as a PNG, through KWin's screenshot service."""
        read, write = os.pipe()
        try:
            shots = dbus.Interface(self.bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                                   "org.kde.KWin.ScreenShot2")
            info = shots.CaptureWorkspace({}, dbus.types.UnixFd(write))
        finally:
            os.close(write)
        with os.fdopen(read, "rb") as f:
            data = f.read()
        width, height, stride = int(info["width"]), int(info["height"]), int(info["stride"])
        rows = b"".join(data[y * stride:y * stride + 4 * width] for y in range(height))
        # QImage's ARGB32 lies in memory as B, G, R, A.
        subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-", path], input=rows,
                       check=True, timeout=30)

    def keep_screenshot(self, name):
        """With QUORVEL_SHOTS set to a folder, the whole screen is kept
        there; one that KWin refuses is told, not failed."""
        folder = os.environ.get("QUORVEL_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            try:
                self.screenshot(os.path.join(folder, name + ".png"))
            except dbus.DBusException as e:
                print(f"INFO   : no screenshot {name}: {e.get_dbus_message()}", flush=True)

    def stop(self):
        if getattr(self, "input", None):
            self.input.close()
        self.server.stop()
        # Xwayland ends once KWin's connection has gone; not later than that.
        pid = getattr(self, "xwayland_pid", None)
        if pid:
            try:
                wait_until(lambda: not running(pid), 10, "Xwayland to end after KWin")
            except Failure:
                os.kill(pid, signal.SIGKILL)
        self.log.close()
