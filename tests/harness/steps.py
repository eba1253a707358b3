# SPDX-License-Identifier: GPL-3.0-or-later
"""Steps that each run and report, checks, and waiting for a condition."""
import sys
import time


class Failure(Exception):
    pass


class Skipped(Exception):
    """A step that found nothing to test here."""


def check(condition, what):
    if not condition:
        raise Failure(what)


def skip(why):
    raise Skipped(why)


def wait_until(predicate, timeout, what, step=0.05):
    """The predicate's first true value; fails once timeout seconds have
    passed without one. The timeout only bounds a wait for a condition."""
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
    reported as not run (and counted as failed), each by name. A step that
    has nothing to test here says so, and is counted as skipped."""

    def __init__(self):
        self.passed = self.failed = self.skipped = 0

    def scenario(self, game, steps):
        try:
            for what, fn in steps:
                if game.gone_unexpectedly():
                    self.failed += 1
                    say("NOT RUN", f"{what}: the game ended (status {game.proc.returncode})")
                    continue
                self.run(what, fn)
        finally:
            game.stop()

    def run(self, what, fn):
        try:
            fn()
            self.passed += 1
            say("PASS", what)
        except Skipped as e:
            self.skipped += 1
            say("SKIP", f"{what}: {e}")
        except Exception as e:
            self.fail(f"{what}: {type(e).__name__ + ': ' if not isinstance(e, Failure) else ''}{e}")

    def fail(self, text):
        self.failed += 1
        say("FAIL!", text)

    def finish(self):
        """The closing line, then the exit: failed when any step failed or none passed."""
        print(f"{self.passed} passed, {self.failed} failed, {self.skipped} skipped", flush=True)
        sys.exit(1 if self.failed or not self.passed else 0)
