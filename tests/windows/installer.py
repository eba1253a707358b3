#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Installs the game as a Windows player would, in a fresh Wine prefix of its
own on an Xvfb of its own, starts it from its Start-menu shortcut's target,
and takes it away again: what the installer made, files, shortcut and
registry, is checked against listings of the prefix taken before and after.
Exits 77 (skipped) when the installer has not been made or Wine is missing.

    installer.py --setup SETUP.exe --zip ZIP --prefix PREFIX_DIR
                 --name NAME --english-name NAME --version VERSION --publisher PUBLISHER
"""
import argparse
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

from harness.process import Process, run
from harness.steps import Failure, Steps, check, say, wait_until
from harness.wine import Prefix, windows_path

UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\org.quorvel.Quorvel"
MENU_TITLE = "請按選單"


def skip_all(why):
    say("SKIP", why)
    print("0 passed, 0 failed, 1 skipped", flush=True)
    sys.exit(77)


class Xvfb(Process):
    """An X server of the test's own: every wine command gets its display,
    so that the prefix's server always has a desktop. It is not reset when
    its last client goes, as it is between one wine command and the next."""

    def __init__(self):
        r, w = os.pipe()
        super().__init__(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                          "-noreset"],
                         pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        check(number, "Xvfb named no display")
        self.display = ":" + number


def shown_windows(display):
    """The names of the windows shown on display. Matched by the caller:
    xdotool's own patterns can miss names outside ASCII."""
    env = dict(os.environ, DISPLAY=display)
    r = run(["xdotool", "search", "--onlyvisible", "--name", "."], capture_output=True, text=True, env=env)
    names = []
    for window in r.stdout.split():
        r = run(["xdotool", "getwindowname", window], capture_output=True, text=True, env=env)
        if r.returncode == 0:
            names.append(r.stdout.strip())
    return names


# Wine's registry files: [key] lines, then "name"=value lines, a long value
# continued on lines that the one before ends with a backslash.
VALUE = re.compile(r'^("(?:[^"\\]|\\.)*"|@)=(.*)$')


def read_registry(path):
    """{key: {name: value}} of a Wine .reg file, every ancestor of a key a
    key too (Wine writes a key without values only when it has no subkeys)."""
    keys = {}
    current = None
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = iter(f.read().split("\n"))
    for line in lines:
        while line.endswith("\\") and not line.startswith("["):
            line = line[:-1] + next(lines, "").lstrip()
        if line.startswith("["):
            current = line[1:line.rindex("]")].lower()
            parts = current.split("\\\\")
            for i in range(1, len(parts)):
                keys.setdefault("\\\\".join(parts[:i]), {})
            keys.setdefault(current, {})
            continue
        m = VALUE.match(line)
        if current is not None and m:
            keys[current][m.group(1).lower()] = m.group(2)
    return keys


def registry_entries(keys):
    """Every key and every value, as one set of comparable items."""
    entries = set()
    for key, values in keys.items():
        entries.add(("key", key))
        entries.update(("value", key, name, value) for name, value in values.items())
    return entries


def show(entry):
    if entry[0] == "key":
        return "key " + entry[1]
    return f"value {entry[2]} of {entry[1]}"


class Listing:
    """What is in a prefix: drive_c's files and folders, and its registry's
    keys and values. Taken with the prefix's server ended, as only then has
    the registry been written out."""

    def __init__(self, prefix):
        drive = os.path.join(prefix.path, "drive_c")
        self.paths = set()
        for top, dirs, files in os.walk(drive):
            for name in dirs + files:
                self.paths.add(os.path.relpath(os.path.join(top, name), drive))
        self.registry = set()
        for hive in ("user.reg", "system.reg"):
            self.registry |= {(hive, *e) for e in registry_entries(read_registry(os.path.join(prefix.path, hive)))}

    def new_since(self, before):
        """What this listing has that before had not: paths, and registry
        keys and values (a value whose data changed is not new: Wine keeps
        rewriting its own)."""
        old_values = {e[:4] for e in before.registry if e[1] == "value"}
        registry = {e for e in self.registry - before.registry if e[1] == "key" or e[:4] not in old_values}
        return self.paths - before.paths, registry

    def describe(self, paths, registry, limit=8):
        items = sorted(paths)[:limit] + [f"{e[0]} {show(e[1:])}" for e in sorted(registry)[:limit]]
        return ", ".join(items) or "nothing"


def file_digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def shell_link(path):
    """A .lnk file's target path and working folder, from the Shell Link
    format: a header, the target's ID list, its link info (which holds the
    local path), then counted strings."""
    with open(path, "rb") as f:
        data = f.read()
    check(len(data) >= 0x4C and struct.unpack_from("<I", data, 0)[0] == 0x4C, f"{path}: not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    unicode = flags & 0x80
    pos = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = None
    if flags & 0x02:  # HasLinkInfo
        size, header, info_flags, _, base = struct.unpack_from("<IIIII", data, pos)
        suffix = struct.unpack_from("<I", data, pos + 0x18)[0]
        if info_flags & 0x01:  # VolumeIDAndLocalBasePath
            if header >= 0x24:
                base_w, suffix_w = struct.unpack_from("<II", data, pos + 0x1C)
                target = (data[pos + base_w:].decode("utf-16-le").split("\0")[0]
                          + data[pos + suffix_w:].decode("utf-16-le").split("\0")[0])
            else:
                target = (data[pos + base:].split(b"\0")[0].decode("mbcs" if os.name == "nt" else "latin-1")
                          + data[pos + suffix:].split(b"\0")[0].decode("latin-1"))
        pos += size
    strings = {}
    for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "workdir"), (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            width = 2 if unicode else 1
            raw = data[pos:pos + count * width]
            # Wine counts the closing NUL in.
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            pos += count * width
    return target, strings.get("workdir"), strings.get("arguments", "")


class Install:
    """The test's prefix and what it finds there."""

    def __init__(self, args, display):
        self.args = args
        self.prefix = Prefix(args.prefix, display=display)
        self.listings = {}
        self.env = {"LC_ALL": "C.UTF-8"}

    def wine(self, argv, timeout=120):
        try:
            return self.prefix.run(argv, env=self.prefix.env(**self.env), timeout=timeout,
                                   capture_output=True, text=True)
        except subprocess.TimeoutExpired as e:
            err = e.stderr.decode(errors="replace") if isinstance(e.stderr, bytes) else (e.stderr or "")
            raise Failure(f"{argv[0]} still running after {timeout} s: {err.strip()[-400:]}")

    def settle(self, what, timeout=120):
        """Waits until every program in the prefix has ended (the uninstaller
        goes on in a copy of itself after the one started has exited), then
        ends its server, which writes the registry out."""
        try:
            subprocess.run(["wineserver", "-w"], env=self.prefix.env(), timeout=timeout)
        except subprocess.TimeoutExpired:
            self.prefix.end()
            raise Failure(f"{what} still running after {timeout} s")
        self.prefix.end()

    def listing(self, name):
        self.listings[name] = Listing(self.prefix)
        return self.listings[name]

    def windows_variable(self, name):
        r = self.wine(["cmd", "/c", "echo", f"%{name}%"])
        value = r.stdout.strip()
        check(r.returncode == 0 and value and "%" not in value, f"%{name}%: {r.stdout!r} {r.stderr!r}")
        return value

    def unix_path(self, windows):
        r = subprocess.run(["winepath", "-u", windows], env=self.prefix.env(), capture_output=True,
                           text=True, timeout=60)
        check(r.returncode == 0 and r.stdout.strip(), f"winepath -u {windows}: {r.stderr.strip()}")
        return r.stdout.strip()

    def uninstall_entry(self):
        """The Apps entry's values as Windows' reg exports them, or None."""
        out = self.prefix.path + "-entry.reg"
        r = self.wine(["reg", "export", "HKCU\\" + UNINSTALL_KEY, windows_path(out), "/y"])
        if r.returncode != 0:
            return None
        try:
            with open(out, encoding="utf-16") as f:
                text = f.read()
        finally:
            os.unlink(out)
        values = {}
        for line in text.splitlines():
            m = re.match(r'^"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|dword:([0-9a-f]{8}))$', line)
            if m:
                name = re.sub(r"\\(.)", r"\1", m.group(1))
                if m.group(3) is not None:
                    values[name] = int(m.group(3), 16)
                else:
                    values[name] = re.sub(r"\\(.)", r"\1", m.group(2))
        return values


def main():
    parser = argparse.ArgumentParser()
    for option in ("setup", "zip", "prefix", "name", "english-name", "version", "publisher"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    for made in (args.setup, args.zip):
        if not os.path.isfile(made):
            skip_all(f"no {made}: it is made by bash tools/windows.sh BUILD_DIR")
    for tool in ("wine", "wineserver", "winepath", "Xvfb", "xdotool"):
        if not shutil.which(tool):
            skip_all(f"no {tool} here")

    steps = Steps()
    xvfb = Xvfb()
    install = Install(args, xvfb.display)
    prefix = install.prefix

    class Found(dict):
        """What one step finds for the next ones; a later step that needs
        what an earlier one failed to find fails by saying so."""

        def __missing__(self, key):
            raise Failure(f"an earlier step found no {key}")

    found = Found()
    try:
        def fresh_prefix():
            prefix.end()
            shutil.rmtree(prefix.path, ignore_errors=True)
            prefix.make()
            found["local"] = install.windows_variable("LOCALAPPDATA")
            found["appdata"] = install.windows_variable("APPDATA")
            found["instdir"] = found["local"] + r"\Programs\Quorvel"
            found["exe"] = found["instdir"] + r"\quorvel.exe"
            found["shortcut"] = found["appdata"] + rf"\Microsoft\Windows\Start Menu\Programs\{args.name}.lnk"
            install.settle("the prefix's start")
            install.listing("before")

        def installs_silently():
            r = install.wine([args.setup, "/S"])
            check(r.returncode == 0, f"the installer's status {r.returncode}: {r.stderr.strip()[-300:]}")
            install.settle("the installer")
            install.listing("installed")
            found["instdir_unix"] = install.unix_path(found["instdir"])
            check(os.path.isdir(found["instdir_unix"]), f"nothing in {found['instdir']}")

        def every_file_installed():
            # The zip's files, under its one top folder.
            want = {}
            with zipfile.ZipFile(args.zip) as z:
                for member in z.infolist():
                    if not member.is_dir():
                        rel = member.filename.split("/", 1)[1]
                        want[rel.replace("/", os.sep)] = hashlib.sha256(z.read(member)).hexdigest()
            check(want, f"{args.zip} holds no files")
            have = {}
            for top, _, files in os.walk(found["instdir_unix"]):
                for name in files:
                    path = os.path.join(top, name)
                    have[os.path.relpath(path, found["instdir_unix"])] = file_digest(path)
            check("uninstall.exe" in have, "no uninstall.exe")
            del have["uninstall.exe"]
            missing = sorted(set(want) - set(have))
            extra = sorted(set(have) - set(want))
            changed = sorted(p for p in set(want) & set(have) if want[p] != have[p])
            check(not missing and not extra and not changed,
                  f"missing {missing}, not in the zip {extra}, different {changed}")

        def shortcut_to_game():
            lnk = install.unix_path(found["shortcut"])
            check(os.path.isfile(lnk), f"no shortcut {found['shortcut']}")
            target, workdir, arguments = shell_link(lnk)
            check(target is not None and target.lower() == found["exe"].lower(),
                  f"the shortcut's target is {target!r}, not {found['exe']!r}")
            check(workdir is not None and workdir.lower() == found["instdir"].lower(),
                  f"the shortcut starts in {workdir!r}")
            check(arguments == "", f"the shortcut passes {arguments!r}")
            found["target"] = target

        def apps_entry():
            values = install.uninstall_entry()
            check(values is not None, f"no HKCU\\{UNINSTALL_KEY}")
            instdir = found["instdir"]
            uninstaller = f'"{instdir}\\uninstall.exe"'
            installed_bytes = sum(os.path.getsize(os.path.join(top, f))
                                  for top, _, files in os.walk(found["instdir_unix"]) for f in files)
            want = {
                "DisplayName": args.name,
                "DisplayVersion": args.version,
                "Publisher": args.publisher,
                "DisplayIcon": found["exe"] + ",0",
                "InstallLocation": instdir,
                "UninstallString": uninstaller,
                "QuietUninstallString": uninstaller + " /S",
                "NoModify": 1,
                "NoRepair": 1,
            }
            wrong = {k: values.get(k) for k, v in want.items() if values.get(k) != v}
            check(not wrong, f"values {wrong}, wanted {dict((k, want[k]) for k in wrong)}")
            size = values.get("EstimatedSize")
            check(isinstance(size, int) and abs(size - installed_bytes / 1024) < 1,
                  f"EstimatedSize {size!r} KiB: {installed_bytes} bytes installed")
            found["quiet_uninstall"] = values["QuietUninstallString"]

        def game_starts():
            env = prefix.env(**install.env)
            game = Process(["wine", found["target"]], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            try:
                def menu_window():
                    if game.proc.poll() is not None:
                        raise Failure(f"the game ended with status {game.proc.returncode}: "
                                             f"{game.proc.stderr.read().decode(errors='replace')[-300:]}")
                    return MENU_TITLE in shown_windows(xvfb.display)
                wait_until(menu_window, 90, f"the window {MENU_TITLE}", step=0.2)
                # Closed as Windows closes a program: its windows are asked to.
                install.wine(["taskkill", "/im", "quorvel.exe"])
                check(game.exit_status(60) == 0, f"the game's status on closing: {game.proc.returncode}")
            finally:
                game.stop()
                install.settle("the game")
            install.listing("played")

        def uninstalls_silently():
            m = re.match(r'^"([^"]+)"\s+(.*)$', found["quiet_uninstall"])
            check(m, f"QuietUninstallString {found['quiet_uninstall']!r}")
            r = install.wine([m.group(1), *m.group(2).split()])
            check(r.returncode == 0, f"the uninstaller's status {r.returncode}: {r.stderr.strip()[-300:]}")
            install.settle("the uninstaller")
            after = install.listing("uninstalled")
            paths, registry = install.listings["installed"].new_since(install.listings["before"])
            check(paths and registry, "the installer made nothing to remove")
            left_paths = paths & after.paths
            left_registry = registry & after.registry
            check(not left_paths and not left_registry,
                  "left behind: " + after.describe(left_paths, left_registry))
            check(install.uninstall_entry() is None, "reg query still finds the Apps entry")
            install.settle("reg")

        def nothing_after_restart():
            r = install.wine(["wineboot", "--restart"])
            check(r.returncode == 0, f"wineboot --restart: status {r.returncode}")
            install.settle("the restart")
            final = install.listing("restarted")
            paths, registry = final.new_since(install.listings["before"])
            # What the game itself made as it ran (Qt's and Wine's own) is not the installer's.
            played = install.listings.get("played")
            check(played, "the game did not run to its end")
            game_paths, game_registry = played.new_since(install.listings["installed"])
            paths -= game_paths
            registry -= game_registry
            check(not paths and not registry, "new since the fresh prefix: " + final.describe(paths, registry))

        def keeps_players_files():
            r = install.wine([args.setup, "/S"])
            check(r.returncode == 0, f"the installer's status {r.returncode}")
            install.settle("the installer")
            own = os.path.join(found["instdir_unix"], "my records.txt")
            with open(own, "w", encoding="utf-8") as f:
                f.write("123\n")
            r = install.wine([found["instdir"] + r"\uninstall.exe", "/S"])
            check(r.returncode == 0, f"the uninstaller's status {r.returncode}")
            install.settle("the uninstaller")
            left = sorted(os.listdir(found["instdir_unix"])) if os.path.isdir(found["instdir_unix"]) else None
            check(left == ["my records.txt"], f"in the game's folder after uninstalling: {left}")
            check(install.uninstall_entry() is None, "the Apps entry is still there")
            install.settle("reg")

        def pages_in_the_systems_language():
            # The system's language, as Wine takes it from the locale: the
            # Chinese pages for Chinese, Traditional or Simplified, and English
            # for every other.
            chinese, english = f"{args.name} 安裝", f"{args.english_name} Setup"
            table = (("zh_TW.UTF-8", chinese), ("zh_CN.UTF-8", chinese), ("C.UTF-8", english),
                     ("de_DE.UTF-8", english))
            wrong = []
            for locale, title in table:
                env = prefix.env(LC_ALL=locale, LANG=locale, WINEDEBUG="-all,err+all")
                errors = tempfile.TemporaryFile()
                setup = Process(["wine", args.setup], env=env, stdout=subprocess.DEVNULL, stderr=errors)
                try:
                    def setup_window():
                        return next((n for n in shown_windows(xvfb.display) if n.endswith((" Setup", " 安裝"))), None)
                    try:
                        shown = wait_until(setup_window, 60, f"the installer's window under {locale}", step=0.2)
                    except Failure as e:
                        errors.seek(0)
                        said = errors.read().decode(errors="replace").strip()[-600:]
                        raise Failure(f"{e}; shown: {shown_windows(xvfb.display)}, the installer "
                                      + ("running" if setup.proc.poll() is None else f"ended: {setup.proc.returncode}")
                                      + f", said: {said}")
                    if shown != title:
                        wrong.append(f"{locale}: {shown!r}, not {title!r}")
                finally:
                    # Left on its first page, before it has installed anything.
                    prefix.end()
                    setup.stop()
                    errors.close()
            check(not wrong, "; ".join(wrong))

        for what, fn in (
                ("a fresh prefix", fresh_prefix),
                ("the installer runs with /S and installs for the user", installs_silently),
                ("every file of the zip is installed, and the uninstaller", every_file_installed),
                ("the Start-menu shortcut's target is the installed quorvel.exe", shortcut_to_game),
                ("the Apps entry has the game's name, version, publisher, icon, size and uninstaller",
                 apps_entry),
                ("the game starts from the shortcut's target and shows its menu window", game_starts),
                ("the quiet uninstaller takes away every file, shortcut and key the installer made",
                 uninstalls_silently),
                ("after a restart nothing of the install is left in the prefix", nothing_after_restart),
                ("a file of the player's own in the game's folder stays, and only it", keeps_players_files),
                ("the installer's pages are in Chinese on a Chinese system, in English on any other",
                 pages_in_the_systems_language)):
            if steps.failed and not found.get("instdir_unix"):
                steps.failed += 1
                say("NOT RUN", f"{what}: nothing was installed")
                continue
            steps.run(what, fn)
    finally:
        prefix.end()
        xvfb.stop()
    steps.finish()


if __name__ == "__main__":
    main()
