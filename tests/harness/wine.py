# SPDX-License-Identifier: GPL-3.0-or-later
"""Windows programs under Wine, in a prefix of the tests' own.

    prefix = Prefix(path)          # nothing is made yet
    prefix.make()                  # once: later calls find it made
    with prefix.in_use():          # the last user out ends its server
        prefix.run([exe, ...], env=qt_variables(os.environ))
    prefix.end()                   # its server and every program in it

Several processes may share one prefix at once (ctest runs tests in
parallel): make() makes it under a lock, and in_use() starts the prefix's
server for the first user and ends it after the last.

As a command, for the build's test runner (with tests/ on PYTHONPATH):
    python3 -m harness.wine run PREFIX [--path DIR]... -- PROGRAM ARGS...
runs PROGRAM with the caller's QT_* variables passed on, the DLL folders
put on its PATH, and exits with its status.
"""
import contextlib
import fcntl
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from .process import Process, environment

# Raised whenever what make() puts into a prefix changes, so that an old
# prefix is made again rather than used as it is.
RECIPE = "6"

ARPHIC = "/usr/share/fonts/truetype/arphic"
# Wine's own Tahoma and Marlett (Debian's fonts-wine): its title bars and
# their boxes are drawn with them.
WINE_FONTS = ("/usr/share/wine/fonts", "/usr/lib/wine/fonts")
CJK_FACE = "AR PL UMing TW"

# What make() writes: no debugger started on a crash, so that a crash ends
# the program with its own status. Without the Debugger value Wine starts
# winedbg --auto all the same, and the program then ends with status 0: an
# empty one starts nothing. And
# the faces that dialogs and title bars ask for drawn with one that has
# Chinese characters.
REGISTRY = rf"""REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=""

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"MS Shell Dlg"="{CJK_FACE}"
"MS Shell Dlg 2"="{CJK_FACE}"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]
"Tahoma"="uming.ttc,{CJK_FACE}"
"Tahoma Bold"="uming.ttc,{CJK_FACE}"
"Microsoft Sans Serif"="uming.ttc,{CJK_FACE}"
"""


def wineserver():
    """Debian links wineserver into /usr/bin by its alternatives; where they
    are not set up, it is in Wine's own folder."""
    return shutil.which("wineserver") or next(
        (p for p in ("/usr/lib/wine/wineserver", "/usr/lib/wine/wineserver64") if os.path.exists(p)), "wineserver")


def windows_path(path):
    """A Linux path as Windows programs in Wine see it (Wine's Z: is /)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def font_faces(path):
    """The family names in a TrueType file or collection, in the order of
    their indices (as the registry's Fonts key lists a collection's), read
    from each face's name table: English on Windows' platform, else the
    first one given."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return []

    def u16(at):
        return struct.unpack_from(">H", data, at)[0]

    def u32(at):
        return struct.unpack_from(">I", data, at)[0]

    offsets = [u32(12 + 4 * i) for i in range(u32(8))] if data[:4] == b"ttcf" else [0]
    faces = []
    for face in offsets:
        tables = {data[face + 12 + 16 * i:face + 16 + 16 * i]: u32(face + 20 + 16 * i) for i in range(u16(face + 4))}
        if b"name" not in tables:
            return []
        table = tables[b"name"]
        strings = table + u16(table + 4)
        names = []
        for i in range(u16(table + 2)):
            record = table + 6 + 12 * i
            platform, _, language, name_id, length, offset = struct.unpack_from(">6H", data, record)
            if name_id != 1:
                continue
            raw = data[strings + offset:strings + offset + length]
            text = raw.decode("utf-16-be", "replace") if platform in (0, 3) else raw.decode("latin-1")
            names.append((not (platform == 3 and language == 0x409), text))
        if not names:
            return []
        faces.append(min(names)[1])
    return faces


def qt_variables(env, fontdir=ARPHIC):
    """env with each QT_* variable also given as WINEQT_*: Wine hands a
    Windows program a variable of the Linux environment only when it is
    named so. With QT_QPA_PLATFORM=offscreen, Qt's offscreen platform is
    also given the Chinese fonts, and every Qt message goes to stderr,
    where a test runner reads it (a Qt Test program prints nothing else)."""
    env = dict(env)
    for name, value in list(env.items()):
        if name.startswith("QT_"):
            env.setdefault("WINE" + name, value)
    if env.get("WINEQT_QPA_PLATFORM", "").startswith("offscreen"):
        env.setdefault("WINEQT_QPA_FONTDIR", windows_path(fontdir).replace("\\", "/"))
    env.setdefault("WINEQT_FORCE_STDERR_LOGGING", "1")
    return env


class Prefix:
    """A Wine prefix at path, made once and shared."""

    def __init__(self, path, display=None, desktop=None, joining=("winprobe.exe",)):
        """With desktop ("NAME", "WIDTHxHEIGHT"), the programs named in
        joining run in that desktop of Wine's own (explorer /desktop=NAME,...),
        however they are started: a probe started from outside sees and
        drives that desktop's windows."""
        self.path = os.path.abspath(path)
        self.desktop = desktop
        self.joining = joining
        # Every wine command of one user of the prefix runs with the same
        # display, or none: a server started without one leaves later
        # windows without a desktop.
        self.display = display
        self._lock = self.path + ".lock"

    def env(self, base=None, **changes):
        """The environment for a wine command in this prefix: base (the
        process's own by default) with changes made; None takes one away."""
        env = environment(os.environ if base is None else base, **changes)
        env["WINEPREFIX"] = self.path
        # Quiet unless asked otherwise; no Mono or Gecko installer offered,
        # no menu entries or file associations made in the user's home.
        env.setdefault("WINEDEBUG", "-all")
        overrides = "mscoree,mshtml=;winemenubuilder.exe=d"
        env["WINEDLLOVERRIDES"] = overrides + (";" + env["WINEDLLOVERRIDES"] if env.get("WINEDLLOVERRIDES") else "")
        if self.display is None:
            env.pop("DISPLAY", None)
        else:
            env["DISPLAY"] = self.display
        return env

    def made(self):
        try:
            with open(os.path.join(self.path, "quorvel-recipe"), encoding="ascii") as f:
                return f.read().strip() == self._recipe()
        except OSError:
            return False

    def make(self, timeout=300, template=None):
        """Makes the prefix unless it is made already. Safe to call from
        several processes at once: one makes it, the others wait for it.
        From a template (another Prefix, made first if need be) it is a
        copy of that one with its own settings added: a fraction of a second
        instead of Wine's whole first start."""
        if self.made():
            return
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        with open(self._lock, "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if self.made():
                return
            shutil.rmtree(self.path, ignore_errors=True)
            if template is not None:
                template.make(timeout)
            try:
                self._make(timeout, template)
            except BaseException:
                self.end()
                shutil.rmtree(self.path, ignore_errors=True)
                raise

    def _make(self, timeout, template):
        env = self.env()
        if template is None:
            self._wine(["wineboot", "--init"], env, timeout)
        else:
            # Its server writes the registry out whole under a new name, so
            # a copy never holds half of it, even while the template is used.
            shutil.copytree(template.path, self.path, symlinks=True)
        fonts = os.path.join(self.path, "drive_c", "windows", "Fonts")
        os.makedirs(fonts, exist_ok=True)
        for folder in WINE_FONTS:
            for name in ("tahoma.ttf", "tahomabd.ttf", "marlett.ttf"):
                if os.path.exists(os.path.join(folder, name)) and not os.path.exists(os.path.join(fonts, name)):
                    shutil.copy(os.path.join(folder, name), fonts)
        # Wine draws with the Chinese faces through fontconfig, but a program
        # that reads the font files itself (Qt's FreeType engine) finds them
        # only in the Fonts folder, named in the registry.
        installed = []
        for name in sorted(os.listdir(ARPHIC)) if os.path.isdir(ARPHIC) else ():
            if not os.path.exists(os.path.join(fonts, name)):
                os.symlink(os.path.join(ARPHIC, name), os.path.join(fonts, name))
            installed.append(name)
        # Qt 6.8's FreeType engine loads only files named .ttf, .otf and the
        # like, and passes collections (.ttc) by: it reads them under a .ttf
        # name all the same.
        qt_fonts = self.qt_fonts()
        os.makedirs(qt_fonts, exist_ok=True)
        for name in installed:
            link = os.path.join(qt_fonts, os.path.splitext(name)[0] + ".ttf")
            if not os.path.lexists(link):
                os.symlink(os.path.join(ARPHIC, name), link)
        with tempfile.NamedTemporaryFile("w", suffix=".reg", dir=self.path, delete=False,
                                         encoding="utf-8") as f:
            f.write(self._registry(installed))
        try:
            self._wine(["regedit", "/S", windows_path(f.name)], env, timeout)
        finally:
            os.unlink(f.name)
        # The registry is written out as the server ends.
        self.end()
        with open(os.path.join(self.path, "quorvel-recipe"), "w", encoding="ascii") as f:
            f.write(self._recipe() + "\n")

    def qt_fonts(self):
        """The folder of Chinese faces for Qt's offscreen platform."""
        return os.path.join(self.path, "qt-fonts")

    def _recipe(self):
        return RECIPE + (f" {self.desktop[0]},{self.desktop[1]} {' '.join(self.joining)}" if self.desktop else "")

    def _registry(self, fonts):
        text = REGISTRY
        entries = [f'"{" & ".join(faces)} (TrueType)"="{name}"' for name in fonts if (faces := font_faces(
            os.path.join(ARPHIC, name)))]
        if entries:
            text += "\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\n"
            text += "\n".join(entries) + "\n"
        if not self.desktop:
            return text
        name, size = self.desktop
        text += f"""
[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"{name}"="{size}"
"""
        for program in self.joining:
            text += f"""
[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\{program}\\Explorer]
"Desktop"="{name}"
"""
        return text

    @staticmethod
    def _wine(argv, env, timeout):
        r = subprocess.run(["wine", *argv], env=env, timeout=timeout, capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError(f"wine {' '.join(argv)}: status {r.returncode}: {r.stderr.strip()}")

    def run(self, argv, env=None, timeout=60, **kw):
        """A Windows program run to its end (bounded) in this prefix;
        argv[0] is a Linux path or a Windows name."""
        return subprocess.run(["wine", *argv], env=self.env(env), timeout=timeout, **kw)

    def start(self, argv, env=None, **kw):
        """A Windows program started in this prefix, as a Process."""
        return Process(["wine", *argv], env=self.env(env), **kw)

    def end(self, timeout=30):
        """Ends the prefix's server and every program in it."""
        env = self.env()
        subprocess.run([wineserver(), "-k"], env=env, timeout=timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([wineserver(), "-w"], env=env, timeout=timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @contextlib.contextmanager
    def in_use(self):
        """While inside, the prefix is in use. The first user in starts its
        server and Wine's own services, kept running until the last user
        leaves and ends them, so that nothing is left running once every
        user is done and nobody's programs are ended under them. They are
        started with no output of the user's: one that a test's runner reads
        would otherwise stay open until the last user had left."""
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        # The users hold .users shared; entering and leaving are one at a
        # time, under .gate.
        with open(self.path + ".gate", "a") as gate, open(self.path + ".users", "a") as users:
            fcntl.flock(gate, fcntl.LOCK_EX)
            try:
                if self._alone(users):
                    self._start_server()
                fcntl.flock(users, fcntl.LOCK_SH)
            finally:
                fcntl.flock(gate, fcntl.LOCK_UN)
            try:
                yield self
            finally:
                fcntl.flock(gate, fcntl.LOCK_EX)
                fcntl.flock(users, fcntl.LOCK_UN)
                if self._alone(users):
                    self.end()
                fcntl.flock(users, fcntl.LOCK_UN)
                fcntl.flock(gate, fcntl.LOCK_UN)

    @staticmethod
    def _alone(users):
        try:
            fcntl.flock(users, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return True
        except BlockingIOError:
            return False

    def _start_server(self, timeout=60):
        env = self.env()
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Persistent: it ends when the last user ends it, not as a program
        # of one user ends while another's is about to start.
        subprocess.run([wineserver(), "-p"], env=env, timeout=timeout, check=True, **quiet)
        subprocess.run(["wine", "cmd", "/c", "exit"], env=env, timeout=timeout, check=True, **quiet)


def main(argv):
    """wine.py run PREFIX [--path DIR]... -- PROGRAM ARGS..."""
    if len(argv) < 4 or argv[0] != "run" or "--" not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    cut = argv.index("--")
    prefix, options, program = Prefix(argv[1]), argv[2:cut], argv[cut + 1:]
    paths = []
    while options:
        if options[0] != "--path" or len(options) < 2:
            print(f"wine.py: unknown option {options[0]}", file=sys.stderr)
            return 2
        paths.append(windows_path(options[1]))
        options = options[2:]
    prefix.make()
    env = qt_variables(os.environ, prefix.qt_fonts())
    if paths:
        env["WINEPATH"] = ";".join(paths + ([env["WINEPATH"]] if env.get("WINEPATH") else []))
    with prefix.in_use():
        # No timeout of its own: the test runner's bounds the run.
        status = prefix.run(program, env=env, timeout=None).returncode
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
