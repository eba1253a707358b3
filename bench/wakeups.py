# SPDX-License-Identifier: GPL-3.0-or-later
"""Where a program's wake-ups come from: it runs under strace, and every
wait that ended (poll, ppoll, futex) is counted by the thread that waited
and by what ended it: a Wayland socket, another of the program's own
threads (an eventfd or a futex), D-Bus, or the wait's own timeout (a
timer). With the Wayland library's own log (WAYLAND_DEBUG=client), also
what the program sent the compositor and what came back: commits, frame
callbacks, buffer releases."""
import collections
import glob
import re

# The calls a thread sleeps in, connect (to tell the sockets apart), and the
# two that carry Wayland's messages.
TRACED = "poll,ppoll,futex,connect,recvmsg,sendmsg"
# A call this long is taken to have slept (strace's own cost is well below).
SLEPT = 0.0002

LINE = re.compile(r"^(\d+)\s+(\d+\.\d+) (?:<\.\.\. (\w+) resumed>|(\w+)\()(.*?)(?: = (-?\d+|\?)(.*?))?(?: <(\d+\.\d+)>)?$")
CONNECT = re.compile(r"(\d+)<UNIX-STREAM:\[(\d+)\]>, \{sa_family=AF_UNIX, sun_path=(@?)\"([^\"]*)\"")
FD = re.compile(r"fd=(\d+)<([^>]*)>")
REVENTS = re.compile(r"\{fd=(\d+), revents=")
INODE = re.compile(r"UNIX-STREAM:\[(\d+)")
FIRST_FD = re.compile(r"^(\d+)<([^>]*)>")


def strace_argv(output):
    """The start of a command line that runs a program under the tracer."""
    return ["strace", "-f", "-qq", "-yy", "-ttt", "-T", "-e", f"trace={TRACED}", "-e", "signal=none",
            "-o", output]


def socket_kind(path):
    if re.search(r"wayland-\d+$", path):
        return "Wayland socket"
    if "at-spi" in path:
        return "accessibility bus"
    if "bus" in path or "dbus" in path:
        return "D-Bus"
    return "socket " + path


def fd_kind(decoration, sockets):
    if "eventfd" in decoration:
        return "eventfd (another thread)"
    if "timerfd" in decoration:
        return "timerfd"
    if decoration.startswith("pipe"):
        return "pipe (another thread)"
    inode = INODE.match(decoration)
    if inode:
        return sockets.get(inode[1], "unix socket")
    return decoration.split(":")[0]


def causes(trace_path, start, end):
    """Per thread id: a Counter of what ended each wait that slept, between
    the wall-clock times start and end; and per thread id the messages
    read from and written to the Wayland socket."""
    sockets = {}        # socket inode -> what it connects to
    pending = {}        # thread -> the start of its unfinished call
    woke = collections.defaultdict(collections.Counter)
    wire = collections.defaultdict(collections.Counter)
    with open(trace_path, errors="replace") as f:
        for raw in f:
            raw = raw.rstrip("\n")
            if raw.endswith("<unfinished ...>"):
                tid = raw.split(None, 1)[0]
                pending[tid] = raw[:-len("<unfinished ...>")]
                continue
            m = LINE.match(raw)
            if not m:
                continue
            tid, when, resumed, call, args, result, rest, took = m.groups()
            if resumed:
                head = pending.pop(tid, "")
                hm = LINE.match(head.rstrip() + " = 0")
                call = resumed
                args = (hm.group(5) if hm else "") + args
            when = float(when)
            if call == "connect":
                c = CONNECT.search(args)
                if c:
                    sockets[c[2]] = socket_kind(c[4])
                continue
            if not (start <= when <= end) or result in (None, "?"):
                continue
            took = float(took) if took else 0.0
            if call in ("recvmsg", "sendmsg"):
                fd = FIRST_FD.match(args)
                if fd and fd_kind(fd[2], sockets) == "Wayland socket" and int(result) > 0:
                    wire[tid]["read from the compositor" if call == "recvmsg" else "sent to the compositor"] += 1
                continue
            if took < SLEPT:
                continue
            if call == "futex":
                if "FUTEX_WAIT" not in args:
                    continue
                cause = "futex: another thread" if result == "0" else "futex: timeout"
                if "EAGAIN" in (rest or ""):
                    continue
            else:
                if result == "0":
                    cause = f"timeout of {asked(call, args)}"
                else:
                    kinds = {fd: fd_kind(deco, sockets) for fd, deco in FD.findall(args)}
                    ready = sorted({kinds.get(fd, "fd") for fd in REVENTS.findall(rest or "")})
                    cause = " + ".join(ready) or "poll"
            woke[tid][cause] += 1
    return woke, wire


def asked(call, args):
    """The timeout a poll or ppoll asked for, as a short range."""
    if call == "ppoll":
        t = re.search(r"\{tv_sec=(\d+), tv_nsec=(\d+)\}", args)
        ms = int(t[1]) * 1000 + int(t[2]) / 1e6 if t else None
    else:
        t = re.search(r", (-?\d+)\)?\s*$", args)
        ms = int(t[1]) if t else None
    if ms is None:
        return "?"
    return "<= 5 ms" if ms <= 5 else "> 5 ms"


def thread_names(pid):
    """Thread id -> name; names that repeat are numbered in the order the
    threads were made. Qt's Wayland plugin runs two event threads: the
    first reads for the main queue and hands it to the main thread, the
    second reads and dispatches the frame callbacks' queue itself."""
    names = {}
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(task + "/comm") as f:
                names[task.rsplit("/", 1)[1]] = f.read().strip()
        except OSError:
            pass
    seen = collections.Counter(names.values())
    numbered = collections.Counter()
    for tid in sorted(names, key=int):
        name = names[tid]
        if seen[name] > 1:
            numbered[name] += 1
            names[tid] = f"{name}#{numbered[name]}"
    return names


# What the Wayland library logs of each message: its time, "-> " for a
# request sent (libwayland 1.23 names the queue first), object@id.message(
# (object#id from 1.23 on).
MESSAGE = re.compile(r"^\[\s*(\d+\.\d+)\]\s+(?:\{[^}]*\}\s+)?(-> )?(\w+)[@#]\d+\.(\w+)\(")


def wayland_clock(t):
    """time.time() on the Wayland library's log clock: CLOCK_REALTIME in
    microseconds, kept in 32 bits, printed as milliseconds."""
    return (int(t * 1e6) % 2**32) / 1000


def wayland_messages(log_path, start, end):
    """Counter of (direction, interface.message) in the log between the
    wall-clock times start and end."""
    lo, hi = wayland_clock(start), wayland_clock(end)
    counted = collections.Counter()
    with open(log_path, errors="replace") as f:
        for line in f:
            m = MESSAGE.match(line)
            if not m:
                continue
            t = float(m[1])
            if (lo <= t <= hi) if lo <= hi else (t >= lo or t <= hi):
                counted[("sent" if m[2] else "received", f"{m[3]}.{m[4]}")] += 1
    return counted


def report(label, woke, wire, names, messages, presses, changes):
    """Lines to print: per press and per frame change, by thread and cause."""
    lines = [f"  {label}: {presses} presses, {changes} frame changes each; per frame change"]
    total = sum(sum(c.values()) for c in woke.values())
    lines.append(f"    waits that ended: {total / presses / changes:.2f}")
    by_name = collections.defaultdict(collections.Counter)
    for tid, counter in woke.items():
        by_name[names.get(tid, tid)].update(counter)
    for name, counter in sorted(by_name.items(), key=lambda kv: -sum(kv[1].values())):
        parts = ", ".join(f"{cause} {n / presses / changes:.2f}" for cause, n in counter.most_common())
        lines.append(f"    {name:18} {sum(counter.values()) / presses / changes:5.2f}: {parts}")
    wired = collections.defaultdict(collections.Counter)
    for tid, counter in wire.items():
        wired[names.get(tid, tid)].update(counter)
    for name, counter in wired.items():
        parts = ", ".join(f"{what} {n / presses / changes:.2f}" for what, n in counter.most_common())
        lines.append(f"    {name:20} calls on the Wayland socket: {parts}")
    if messages:
        shown = [f"{d} {m} {n / presses / changes:.2f}" for (d, m), n in messages.most_common()
                 if n / presses / changes >= 0.05]
        lines.append("    Wayland messages: " + ", ".join(shown))
    return lines
