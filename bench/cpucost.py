# SPDX-License-Identifier: GPL-3.0-or-later
"""What a process costs, as the benchmarks count it, and how they print it;
and the screen reader's ears that they measure it with."""
import glob
import statistics
import subprocess
import time

# A press of A this often, as a player who waits for each revival.
PRESS_EVERY = 1.2
# Before the presses, how often the program wakes with nothing to do.
IDLE_SECONDS = 5


def cost(pid):
    """CPU nanoseconds, context switches and wake-ups (voluntary switches:
    each is a sleep that ended) of every thread of the process."""
    cpu = switches = wakeups = 0
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(task + "/schedstat") as f:
                cpu += int(f.read().split()[0])
            with open(task + "/status") as f:
                for line in f:
                    if "ctxt_switches" in line:  # voluntary and nonvoluntary
                        switches += int(line.split()[1])
                    if line.startswith("voluntary_ctxt_switches"):
                        wakeups += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return cpu, switches, wakeups


def summary(values):
    return f"{min(values):.4g} / {statistics.median(values):.4g} / {max(values):.4g}"


def measure(pid, press, seconds):
    """Waits idle, then calls press() every PRESS_EVERY s for the given
    seconds: the CPU share and wake-ups per second while pressed, the
    context switches per press, and the wake-ups per second while idle."""
    _, _, idle0 = cost(pid)
    time.sleep(IDLE_SECONDS)
    cpu0, sw0, wake0 = cost(pid)
    start = time.monotonic()
    presses = 0
    while time.monotonic() - start < seconds:
        press()
        presses += 1
        time.sleep(max(0.0, start + presses * PRESS_EVERY - time.monotonic()))
    cpu1, sw1, wake1 = cost(pid)
    wall = time.monotonic() - start
    return {"share": (cpu1 - cpu0) / 1e9 / wall, "switches": (sw1 - sw0) / presses,
            "wakeups": (wake1 - wake0) / wall, "idle": (wake0 - idle0) / IDLE_SECONDS}


def listener():
    """A screen reader's ears: listens to every event the programs send."""
    code = ("import pyatspi\n"
            "def heard(e): pass\n"
            "for t in ['object:', 'window:', 'focus:']: pyatspi.Registry.registerEventListener(heard, t)\n"
            "pyatspi.Registry.start()\n")
    proc = subprocess.Popen(["/usr/bin/python3", "-c", code], stderr=subprocess.DEVNULL)
    time.sleep(2)
    return proc
