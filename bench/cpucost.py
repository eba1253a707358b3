# SPDX-License-Identifier: GPL-3.0-or-later
"""What a process costs, as the benchmarks count it, and how they print it."""
import glob
import statistics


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
