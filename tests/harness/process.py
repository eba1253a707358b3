# SPDX-License-Identifier: GPL-3.0-or-later
"""A program the tests start and end."""
import signal
import subprocess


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


def run(argv, timeout=60, **kw):
    """subprocess.run, bounded: a tool that waits on a server that has
    stopped answering (xdotool's --sync on a window that never gets the
    focus) fails the step instead of holding the whole run."""
    return subprocess.run(argv, timeout=timeout, **kw)


def environment(base, **changes):
    """base with changes made; None takes a variable away."""
    env = dict(base)
    env.update(changes)
    return {k: v for k, v in env.items() if v is not None}
