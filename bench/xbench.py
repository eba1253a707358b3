#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the same revivals in the game, in the naive peer, in the floor
(the same visible work in plain XCB) and in the game with busy-polling
waits, in one real X server, and prints what each cost: its CPU share while
the presses play, the ratios to the peer and to the floor over interleaved
repetitions, wake-ups per second while playing and while idle, and the same
with a screen reader's AT-SPI listener attached, and the game with the Orca
screen reader listening where Orca is installed. Then, for one press in each,
what the X server was asked to draw. Started by xbench.sh.

    xbench.py BUILD_DIR SECONDS_PER_PLAY REPETITIONS
"""
import os
import shutil
import subprocess
import sys
import time

from cpucost import PRESS_EVERY, listener, measure, summary

# The test support, the one place the benchmarks share with the tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from harness.orca import Orca  # noqa: E402
from harness.steps import wait_until  # noqa: E402
from harness.x11 import X11Program, xdo  # noqa: E402

# Other builds of the game to set beside it, as XBENCH_EXTRA="name=path,...":
# then only these, the game, the peer and the floor are played, each build
# also with the screen reader's listener.
EXTRA = dict(item.split("=", 1) for item in os.environ.get("XBENCH_EXTRA", "").split(",") if item)
PROGRAMS = {}


def programs(build):
    return {
        "game": os.path.join(build, "quorvel"),
        "peer": os.path.join(build, "bench", "naivepeer"),
        "busy": os.path.join(build, "bench", "quorvel-busy"),
        "floor": os.path.join(build, "bench", "floor"),
        **EXTRA,
    }


def to_the_challenge(program, name):
    if name in ("peer", "floor"):
        wid = program.window("naivepeer" if name == "peer" else "floor")
    else:
        menu = program.window("請按選單")
        x, y = program.geometry(menu)
        xdo("mousemove", "--sync", str(x + 15), str(y + 8), "click", "1")   # 選單
        time.sleep(0.4)
        xdo("mousemove", "--sync", str(x + 45), str(y + 28), "click", "1")  # 開始
        program.window("姓名")
        xdo("key", "Return")
        wid = program.window("Quorvel")
    xdo("windowactivate", "--sync", str(wid))
    xdo("mousemove", "--sync", "5", "5")  # the pointer away, as a player's hands are on the keys
    return wid


def play(name, screen_reader, seconds):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    if screen_reader is True:
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    program = X11Program([PROGRAMS[name]], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        to_the_challenge(program, name)
        time.sleep(1.5)
        return measure(program.proc.pid, lambda: xdo("key", "a"), seconds)
    finally:
        program.stop()


def drawings(name):
    """What the X server draws into the program's window for one press:
    each drawing request's rectangles, in order, as XDamage reports them,
    and the server's time of each, in ms."""
    from Xlib import display as xdisplay
    from Xlib.ext import damage
    program = X11Program([PROGRAMS[name]], env=dict(os.environ, LC_ALL="C.UTF-8"),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wid = to_the_challenge(program, name)
        time.sleep(1.5)
        x = xdisplay.Display()
        x.damage_query_version()
        # What is drawn into the windows inside it is reported for it too.
        window = x.create_resource_object("window", wid)
        watch = window.damage_create(damage.DamageReportRawRectangles)
        x.sync()
        while x.pending_events():
            x.next_event()
        xdo("key", "a")
        rects, times = [], []
        end = time.monotonic() + 1.6
        while time.monotonic() < end:
            while x.pending_events():
                event = x.next_event()
                # Each display makes its own copy of the extension's event class.
                if type(event).__name__ == "DamageNotify":
                    a = event.area
                    rects.append(f"{a.width}x{a.height}+{a.x}+{a.y}")
                    times.append(event.timestamp)
            time.sleep(0.005)
        x.damage_destroy(watch)
        x.close()
        return rects, times
    finally:
        program.stop()


def print_drawings(name):
    rects, times = drawings(name)
    print(f"  one press, drawn into the {name}'s window: {len(rects)} rectangles: {' '.join(rects)}")
    # The frames are the first nine drawings; the run ends with the clear.
    if len(times) >= 10:
        gaps = [b - a for a, b in zip(times[:9], times[1:10])]
        print(f"    by the X server's clock: frames {min(gaps)}-{max(gaps)} ms apart, "
              f"{times[-1] - times[0]} ms from the first frame to the last drawing")


ORCA = shutil.which("orca") is not None and os.environ.get("QUORVEL_RUN")


def with_orca(name, seconds):
    """The game as a blind player runs it: Orca listening, the game's
    accessibility switched on by Orca's presence alone."""
    subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "toolkit-accessibility", "true"], check=True)
    orca = Orca()
    try:
        wait_until(lambda: orca.mark() > 0, 30, "Orca to speak")
        return play(name, "orca", seconds)
    finally:
        orca.stop()
        # Orca, killed, leaves the bus saying that a screen reader runs.
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                        "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status",
                        "ScreenReaderEnabled", "<false>"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "toolkit-accessibility", "false"],
                       check=True)


def main(argv):
    PROGRAMS.update(programs(argv[1]))
    seconds, reps = float(argv[2]), int(argv[3])
    results = {}
    variants = [("game", False), ("peer", False), ("floor", False), ("busy", False)]
    reader = [("game", True), ("peer", True)]
    if EXTRA:
        variants = [("game", False)] + [(name, False) for name in EXTRA] + [("peer", False), ("floor", False)]
        reader = [("game", True)] + [(name, True) for name in EXTRA]
    for rep in range(reps):
        for name, sr in variants:
            results.setdefault((name, sr), []).append(play(name, sr, seconds))
            print(f"played {name} ({rep + 1}/{reps}): {100 * results[(name, sr)][-1]['share']:.3f} % of a core",
                  flush=True)
        ears = listener()
        try:
            for name, sr in reader:
                results.setdefault((name, sr), []).append(play(name, sr, seconds))
                print(f"played {name} with a screen reader ({rep + 1}/{reps}): "
                      f"{100 * results[(name, sr)][-1]['share']:.3f} % of a core", flush=True)
        finally:
            ears.kill()
            ears.wait()
        if ORCA and not EXTRA:
            results.setdefault(("game", "orca"), []).append(with_orca("game", seconds))
            print(f"played game with Orca ({rep + 1}/{reps}): "
                  f"{100 * results[('game', 'orca')][-1]['share']:.3f} % of a core", flush=True)

    def shares(key):
        return [100 * r["share"] for r in results[key]]

    def ratios(a, b):
        return [x["share"] / y["share"] for x, y in zip(results[a], results[b])]

    print()
    print(f"a press of A every {PRESS_EVERY} s for {seconds:.0f} s, {reps} interleaved repetitions; min / median / max")
    def wakeups(key):
        return (f"wake-ups/s playing {summary([r['wakeups'] for r in results[key]])}, "
                f"idle {summary([r['idle'] for r in results[key]])}")

    if EXTRA:
        for name in EXTRA:
            print(f"  {name} / game: {summary(ratios((name, False), ('game', False)))}   "
                  f"{name} / peer: {summary(ratios((name, False), ('peer', False)))}   "
                  f"{name} / floor: {summary(ratios((name, False), ('floor', False)))}")
        print(f"  game / peer: {summary(ratios(('game', False), ('peer', False)))}   "
              f"game / floor: {summary(ratios(('game', False), ('floor', False)))}")
        for name in ["game", *EXTRA, "peer", "floor"]:
            print(f"  {name:12} {wakeups((name, False))}")
        for name in ["game", *EXTRA]:
            print(f"  {name:12} with / without reader: {summary(ratios((name, True), (name, False)))}   "
                  f"with reader: {wakeups((name, True))}")
        for name in ["game", *EXTRA, "peer", "floor"]:
            print_drawings(name)
        return
    for key, label in [(("game", False), "game"), (("peer", False), "naive peer"), (("floor", False), "floor"),
                       (("busy", False), "busy polling"),
                       (("game", True), "game, screen reader"), (("peer", True), "naive peer, screen reader")]:
        switches = [r["switches"] for r in results[key]]
        print(f"  {label:28} CPU % of a core: {summary(shares(key))}   context switches per run: {summary(switches)}")
        print(f"  {'':28} {wakeups(key)}")
    print(f"  game / naive peer:            {summary(ratios(('game', False), ('peer', False)))}")
    print(f"  game / floor:                 {summary(ratios(('game', False), ('floor', False)))}")
    print(f"  naive peer / floor:           {summary(ratios(('peer', False), ('floor', False)))}")
    print(f"  busy polling / game:          {summary(ratios(('busy', False), ('game', False)))}")
    print(f"  game with / without reader:   {summary(ratios(('game', True), ('game', False)))}")
    print(f"  game / peer, both with reader: {summary(ratios(('game', True), ('peer', True)))}")
    print()
    for name in ["game", *EXTRA, "peer", "floor"]:
        print_drawings(name)
    if ORCA:
        switches = [r["switches"] for r in results[("game", "orca")]]
        print(f"  {'game, Orca listening':28} CPU % of a core: {summary(shares(('game', 'orca')))}   "
              f"context switches per run: {summary(switches)}")
        print(f"  game with / without Orca:     {summary(ratios(('game', 'orca'), ('game', False)))}")


if __name__ == "__main__":
    main(sys.argv)
