# SPDX-License-Identifier: GPL-3.0-or-later
"""The Orca screen reader, started as a desktop starts it, and what it says:
its debug log names every utterance (SPEECH OUTPUT). Needs the settings that
orca.sh prepares."""
import functools
import importlib.util
import os
import pty
import re
import signal
import subprocess
import threading
import time

from .steps import say, wait_until

# The locale orca.sh makes, in which Orca speaks Traditional Chinese.
LOCALE = "zh_TW.UTF-8"
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\{")


def alone():
    """The start of a command that runs in a process namespace of its own.
    Orca ends, or will not start beside, every other Orca of the same user
    on the machine: the player's own screen reader, or another run's."""
    if os.geteuid() == 0:
        # A /proc of its own, mounted by hand: unshare's --mount-proc would
        # first make / private, which a chroot's / (no mount point) refuses.
        return ["unshare", "--mount", "--propagation", "unchanged", "--pid", "--fork",
                "sh", "-c", 'mount --make-rprivate /proc && mount -t proc proc /proc && exec "$@"', "sh"]
    # A user namespace that maps the user to itself, so that the buses still know it.
    return ["unshare", "--user", f"--map-user={os.getuid()}", f"--map-group={os.getgid()}",
            "--pid", "--fork", "--mount-proc"]


class Orca:
    """Orca, started as a desktop starts it but alone, with its debug log on
    a terminal of its own: Python writes a terminal line by line, a file
    only when a block is full."""

    def __init__(self):
        master, terminal = pty.openpty()
        self.proc = subprocess.Popen(
            [*alone(), "/usr/bin/python3", "/usr/bin/orca", "--debug-file=/dev/stdout"],
            stdin=subprocess.DEVNULL, stdout=terminal, stderr=subprocess.DEVNULL,
            env=dict(os.environ, LANG=LOCALE, LC_ALL=LOCALE), start_new_session=True)
        os.close(terminal)
        self.master = master
        self.said = []  # (when, utterance)
        self.lock = threading.Lock()
        # QUORVEL_ORCA_LOG names a file for all that Orca logs.
        log = os.environ.get("QUORVEL_ORCA_LOG")
        self.log = open(log, "wb", buffering=0) if log else None
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            if self.log:
                self.log.write(chunk)
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                m = SPEECH.search(line.decode("utf-8", "replace"))
                if m:
                    with self.lock:
                        self.said.append((time.monotonic(), m.group(1).strip()))

    def mark(self):
        with self.lock:
            return len(self.said)

    def since(self, mark):
        with self.lock:
            return [text for _, text in self.said[mark:]]

    def stop(self):
        # Orca ignores SIGTERM and SIGINT.
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait()
        os.close(self.master)


class Listening:
    """One thing the player does, and what Orca says after it."""

    def __init__(self, orca):
        self.orca = orca

    def hear(self, what, action, expect=None, timeout=8, quiet=1.0, since=None):
        """Does action, then waits until something said matches expect (with
        none, for nothing in particular) and Orca has been quiet for a
        moment; prints and returns all it said (since the mark given)."""
        mark = self.orca.mark() if since is None else since
        action()
        heard = []
        start = time.monotonic()

        def done():
            heard[:] = self.orca.since(mark)
            if expect is None:
                last = max([start] + [t for t, _ in self.orca.said[mark:]])
                return time.monotonic() - last > quiet
            if not any(expect(u) for u in heard):
                return False
            with self.orca.lock:
                last = self.orca.said[-1][0]
            return time.monotonic() - last > quiet
        try:
            wait_until(done, timeout, what, 0.1)
        finally:
            say("HEARD", f"{what}: " + (" / ".join(heard) if heard else "(nothing)"))
        return heard


@functools.cache
def orcas_messages():
    folder = importlib.util.find_spec("orca").submodule_search_locations[0]
    with open(os.path.join(folder, "messages.py"), encoding="utf-8") as f:
        return f.read()


def orcas_own(utterance):
    """Whether Orca says this of its own, in English where its Chinese
    translation lacks the message (Text unselected.)."""
    return f'"{utterance}"' in orcas_messages()


@functools.cache
def untranslated_roles():
    """The kinds of control that AT-SPI itself has no Chinese name for
    (Debian 13's says "button"): the screen reader's words, not the game's."""
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    if not hasattr(Atspi, "role_get_localized_name"):  # AT-SPI before 2.50 names none itself
        return set()
    roles = (Atspi.Role(n) for n in range(int(Atspi.Role.LAST_DEFINED)))
    return {Atspi.role_get_name(r) for r in roles if Atspi.role_get_localized_name(r) == Atspi.role_get_name(r)}
