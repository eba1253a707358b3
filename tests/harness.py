# SPDX-License-Identifier: GPL-3.0-or-later
"""What every play-through of the built game shares, whatever the display:
steps that each run and report, waiting, pixels, and a screen reader's view
of the game through AT-SPI."""
import os
import signal
import subprocess
import sys
import time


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


def say(kind, text):
    print(f"{kind:<7}: {text}", flush=True)


class Steps:
    """Runs a scenario's steps in order and counts them. A failed step does
    not stop the next ones; only when the game itself has gone are the rest
    reported as not run (and counted as failed), each by name."""

    def __init__(self):
        self.passed = self.failed = 0

    def scenario(self, game, steps):
        try:
            for what, fn in steps:
                if game.gone_unexpectedly():
                    self.failed += 1
                    say("NOT RUN", f"{what}: the game ended (status {game.proc.returncode})")
                    continue
                try:
                    fn()
                    self.passed += 1
                    say("PASS", what)
                except Exception as e:
                    self.failed += 1
                    say("FAIL!", f"{what}: {type(e).__name__ + ': ' if not isinstance(e, Failure) else ''}{e}")
        finally:
            game.stop()

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed", flush=True)
        sys.exit(1 if self.failed or not self.passed else 0)


class Process:
    """A child process whose own PID is what gets ended."""

    def __init__(self, argv, env=None, **kw):
        self.proc = subprocess.Popen(argv, env=env, **kw)
        self.expect_exit = False

    def gone_unexpectedly(self):
        return self.proc.poll() is not None and not self.expect_exit

    def exit_status(self, timeout=10):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()


def share(pixels, test):
    """The part of the RGB pixels for which test(r, g, b) holds."""
    n = len(pixels) // 3
    hits = sum(1 for i in range(n) if test(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]))
    return hits / max(n, 1)


def green(r, g, b):
    return g > 200 and r < 60 and b < 60


def red(r, g, b):
    return r > 200 and g < 80 and b < 80


class Accessible:
    """The game as a screen reader sees it: found on the accessibility bus by
    its process."""

    def __init__(self, pid):
        import pyatspi
        self.pyatspi = pyatspi
        self.pid = pid

    def app(self):
        def find():
            for app in self.pyatspi.Registry.getDesktop(0):
                try:
                    if app is not None and app.get_process_id() == self.pid:
                        return app
                except Exception:
                    pass
            return None
        return wait_until(find, 20, "the game on the accessibility bus", 0.2)

    def find(self, name, role=None, timeout=10):
        def look():
            return self.pyatspi.utils.findDescendant(
                self.app(), lambda a: a is not None and a.name == name and (role is None or a.getRole() == role))
        return wait_until(look, timeout, f"accessible {name!r}", 0.1)

    def text(self, name):
        return self.find(name, self.pyatspi.ROLE_TEXT).queryText().getText(0, -1)

    def has_state(self, name, role, state):
        return self.find(name, role).getState().contains(state)

    def showing(self, name, role):
        return self.has_state(name, role, self.pyatspi.STATE_SHOWING)

    def focused(self, name, role):
        return self.has_state(name, role, self.pyatspi.STATE_FOCUSED)

    def grab_focus(self, name, role):
        """Gives the control the keyboard focus, as a screen reader can,
        without clicking it (a click on 結束 would end the game)."""
        self.find(name, role).queryComponent().grabFocus()
        wait_until(lambda: self.focused(name, role), 3, f"the focus on {name}")

    def extents(self, name, role, relative_to_window=False, timeout=5):
        """Where a control lies: x, y, width and height on the screen, or
        within its window's client area (where a Wayland client cannot
        know where its window is)."""
        acc = self.find(name, role)
        coords = self.pyatspi.WINDOW_COORDS if relative_to_window else self.pyatspi.DESKTOP_COORDS

        def look():
            e = acc.queryComponent().getExtents(coords)
            return (e.x, e.y, e.width, e.height) if e.width > 0 and e.height > 0 else None
        return wait_until(look, timeout, f"{name!r} on screen")


def wait_for_rest(game, timeout, quiet=1.5):
    """Until the game's frame area has been empty, and its count unchanged,
    for quiet seconds; returns the count. The game gives count() and frame_area()."""
    last = [None, time.monotonic()]

    def at_rest():
        now = game.count()
        empty = share(game.frame_area(), green) < 0.02
        if now != last[0] or not empty:
            last[0], last[1] = now, time.monotonic()
            return False
        return time.monotonic() - last[1] > quiet
    wait_until(at_rest, timeout, "the revivals to finish", 0.2)
    return last[0]


def desktop_entry_id(source):
    """The desktop entry's name, which a Wayland app_id must equal."""
    for name in os.listdir(os.path.join(source, "data")):
        if name.endswith(".desktop.in"):
            return name[: -len(".desktop.in")]
    raise Failure("no desktop entry in data/")
