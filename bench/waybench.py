#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game against the naive peer natively on Wayland, on a headless sway
and a headless KWin side by side: the same presses as xbench.py, in
interleaved rounds (game and peer on each compositor in turn, then the
same with a screen reader's AT-SPI listener on), and what each cost. Then
one play of each under strace on each compositor: where the wake-ups
come from. Each play starts the program afresh; the listener is started
once the program is at the window it plays in. Runs as an ordinary user
inside its own D-Bus session (see waybench.sh).

    waybench.py PATH_TO_QUORVEL PATH_TO_NAIVEPEER SECONDS_PER_PLAY REPETITIONS

WAYBENCH_COMPOSITORS (default "sway,kwin") chooses the compositors;
WAYBENCH_TRACE_PRESSES (default 8, 0 for none) the presses of each traced
play. With REPETITIONS 0 only the traced plays run.
"""
import glob
import os
import shutil
import signal
import subprocess
import sys
import time

import wakeups
from cpucost import IDLE_SECONDS, PRESS_EVERY, listener, measure, summary
from harness.process import Process, environment
from harness.steps import Failure, wait_until

# A press of A: nine frames, then the clear.
FRAME_CHANGES = 10


class OnSway:
    name = "sway"

    def __init__(self, runtime):
        from harness.sway import Sway
        self.sway = Sway(runtime)
        # Sway's socket, whatever another compositor of the run took.
        self.display = os.environ["WAYLAND_DISPLAY"]

    def shown(self, pid, title, timeout=30):
        """Until the window is shown and has the keyboard."""
        wait_until(lambda: any(v.get("name") == title and v.get("visible") and v.get("focused")
                               for v in self.sway.views(pid)), timeout, f"window {title!r} on sway", 0.1)

    def keys(self, pid, title, *names):
        from harness.sway import key
        key(*names)

    def pressing(self, pid, title, seconds):
        """All the presses of one play from one virtual keyboard, as a
        player's come from one keyboard. A wtype of its own for each press
        would be a new keyboard each time, and hand the program two new
        keymaps to compile per press, costing it more than the press itself.
        A Shift makes this keyboard the seat's current one before the
        measure starts; then one A every PRESS_EVERY s from the moment
        measure() starts pressing. What measure() is to call per press, and
        what ends the keyboard."""
        lead = 1.0
        args = ["wtype", "-s", "300", "-k", "Shift_L", "-s", str(round((lead - 0.3 + IDLE_SECONDS + 0.1) * 1000))]
        for _ in range(int(seconds / PRESS_EVERY) + 2):
            args += ["-k", "a", "-s", str(round(PRESS_EVERY * 1000))]
        keyboard = subprocess.Popen(args, env=dict(os.environ, WAYLAND_DISPLAY=self.display))
        time.sleep(lead)

        def end():
            keyboard.kill()
            keyboard.wait()
        return (lambda: None), end

    def screenshot(self, path):
        subprocess.run(["grim", path], env=dict(os.environ, WAYLAND_DISPLAY=self.display))

    def stop(self):
        self.sway.stop()


class OnKWin:
    """kwin_wayland --virtual, keys through its fake input: each press is
    handled by KWin when tap() returns."""
    name = "kwin"

    def __init__(self, runtime):
        from harness.kwin import KWin
        self.kwin = KWin(runtime)
        self.display = "wayland-0"
        self.version = subprocess.run([self.kwin.server.proc.args[0], "--version"], capture_output=True,
                                      text=True).stdout.strip()

    def window(self, pid, title):
        return any(w["caption"] == title for w in self.kwin.windows(pid))

    def shown(self, pid, title, timeout=30):
        wait_until(lambda: self.window(pid, title), timeout, f"window {title!r} on KWin", 0.2)

    def keys(self, pid, title, *names):
        self.kwin.activate(pid, title)
        for name in names:
            self.kwin.input.tap({"Alt_L": "Alt"}.get(name, name))
            time.sleep(0.12)

    def pressing(self, pid, title, seconds):
        self.kwin.activate(pid, title)
        return (lambda: self.kwin.input.tap("a")), (lambda: None)

    def screenshot(self, path):
        self.kwin.screenshot(path)

    def stop(self):
        self.kwin.stop()


COMPOSITORS = {"sway": OnSway, "kwin": OnKWin}
TITLES = {"game": "Quorvel", "peer": "naivepeer"}


def start(compositor, path, screen_reader, traced=None):
    env = environment(os.environ, QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=compositor.display,
                      LC_ALL="C.UTF-8", DISPLAY=None,
                      QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1" if screen_reader else None)
    argv = [path]
    err = subprocess.DEVNULL
    if traced:
        # The Wayland library's log of every message goes to stderr.
        env["WAYLAND_DEBUG"] = "client"
        argv = wakeups.strace_argv(traced + ".strace") + argv
        err = open(traced + ".wayland", "w")
    program = Process(argv, env=env, stdout=subprocess.DEVNULL, stderr=err)
    if traced:
        err.close()  # the program has its own copy
    pid = program.proc.pid
    if traced:
        def child():
            found = glob.glob(f"/proc/{program.proc.pid}/task/*/children")
            kids = [int(k) for c in found for k in open(c).read().split()]
            return kids[0] if kids else None
        pid = wait_until(child, 10, "the traced program")
    return program, pid


def to_the_challenge(compositor, pid, name, screen_reader=False):
    if screen_reader:
        # The bridge is on once the program's windows are on the accessibility bus.
        from harness.atspi import Accessible
        Accessible(pid).app()
    if name == "game":
        compositor.shown(pid, "請按選單")
        for attempt in range(3):
            time.sleep(0.3)
            compositor.keys(pid, "請按選單", "Alt_L", "Down", "Return")  # 選單, 開始
            try:
                compositor.shown(pid, "姓名", 5)
                break
            except Failure:
                # Keys that came while the program was still starting; the
                # menu closed again, from the top.
                if attempt == 2:
                    raise
                compositor.keys(pid, "請按選單", "Escape", "Escape")
        compositor.keys(pid, "姓名", "Return")
    compositor.shown(pid, TITLES[name])


def play(compositor, path, name, seconds, screen_reader):
    program, pid = start(compositor, path, screen_reader)
    ears = None
    try:
        try:
            to_the_challenge(compositor, pid, name, screen_reader)
        except Failure:
            compositor.screenshot(os.path.join(os.environ["XDG_RUNTIME_DIR"], f"{compositor.name}-{name}-failed.png"))
            raise
        if screen_reader:
            # Listening from here on: with the listener registered before
            # the game started, its menu did not open by keyboard here.
            ears = listener()
        time.sleep(1.5)
        press, end = compositor.pressing(pid, TITLES[name], seconds)
        try:
            cost = measure(pid, press, seconds)
        finally:
            end()
        if screen_reader and name == "game":
            # Every press reached the game, the screen reader listening.
            from harness.atspi import Accessible
            count = Accessible(pid).text("你已經復活")
            presses = int(seconds / PRESS_EVERY)
            if not count.isdigit() or int(count) < presses - 1:
                raise Failure(f"the count is {count!r} after {presses} presses")
        return cost
    finally:
        if ears:
            ears.kill()
            ears.wait()
        program.stop()


def traced_play(compositor, path, name, presses, folder):
    """One play under strace: the lines that say where its wake-ups come from."""
    base = os.path.join(folder, f"{compositor.name}-{name}")
    program, pid = start(compositor, path, False, traced=base)
    try:
        to_the_challenge(compositor, pid, name)
        time.sleep(2)
        seconds = presses * PRESS_EVERY
        press, end = compositor.pressing(pid, TITLES[name], seconds)
        try:
            # measure() waits idle first: the window traced is its pressing.
            began = time.time() + IDLE_SECONDS
            measure(pid, press, seconds)
            ended = time.time()
        finally:
            end()
        names = wakeups.thread_names(pid)
    finally:
        # Killed, strace would let the program go on untraced.
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        program.stop()
    woke, wire = wakeups.causes(base + ".strace", began, ended)
    messages = wakeups.wayland_messages(base + ".wayland", began, ended)
    done = round((ended - began) / PRESS_EVERY)
    return wakeups.report(f"{name} on {compositor.name}, traced", woke, wire, names, messages, done, FRAME_CHANGES)


def main(argv):
    paths = {"game": argv[1], "peer": argv[2]}
    seconds, reps = float(argv[3]), int(argv[4])
    trace_presses = int(os.environ.get("WAYBENCH_TRACE_PRESSES", "8"))
    runtime = os.environ["XDG_RUNTIME_DIR"]
    chosen = os.environ.get("WAYBENCH_COMPOSITORS", "sway,kwin").split(",")
    compositors = []
    try:
        # KWin first: it takes wayland-0 by name, sway the next free one.
        for name in sorted(chosen, key=lambda n: n != "kwin"):
            try:
                compositors.append(COMPOSITORS[name](runtime))
            except Failure as e:
                print(f"no {name}: {e}", flush=True)
        compositors.sort(key=lambda c: chosen.index(c.name))
        for c in compositors:
            if c.name == "kwin":
                print(f"KWin: {c.version}" + (" (a plain copy of kwin_wayland)" if c.kwin.copied else ""), flush=True)
        results = {}
        for rep in range(reps):
            for sr in (False, True):
                for c in compositors:
                    for name in paths:
                        key = (c.name, name, sr)
                        results.setdefault(key, []).append(play(c, paths[name], name, seconds, sr))
                        print(f"played {name} on {c.name}{' with a screen reader' if sr else ''} "
                              f"({rep + 1}/{reps}): {100 * results[key][-1]['share']:.3f} % of a core",
                              flush=True)
        traces = []
        if trace_presses and not shutil.which("strace"):
            # The figures above stand without it.
            print("no strace here (Debian: strace): no traced plays", flush=True)
        elif trace_presses:
            for c in compositors:
                for name in paths:
                    traces += traced_play(c, paths[name], name, trace_presses, runtime)
    finally:
        for c in compositors:
            c.stop()
    if reps:
        print()
        print(f"natively on Wayland, a press of A every {PRESS_EVERY} s for {seconds:.0f} s, {reps} interleaved "
              "rounds; min / median / max")
        for c in compositors:
            for sr in (False, True):
                label = c.name + (", screen reader listening" if sr else "")
                print(f"  on {label}:")
                for name in paths:
                    runs = results[(c.name, name, sr)]
                    print(f"    {name:5} CPU % of a core: {summary([100 * r['share'] for r in runs])}   "
                          f"wake-ups/s playing {summary([r['wakeups'] for r in runs])}, "
                          f"idle {summary([r['idle'] for r in runs])}")
                game, peer = results[(c.name, "game", sr)], results[(c.name, "peer", sr)]
                print(f"    game / peer: {summary([g['share'] / p['share'] for g, p in zip(game, peer)])}   "
                      f"wake-ups game / peer: {summary([g['wakeups'] / p['wakeups'] for g, p in zip(game, peer)])}")
            game, reader = results[(c.name, "game", False)], results[(c.name, "game", True)]
            print(f"  on {c.name}, game with / without the listener: "
                  f"{summary([r['share'] / g['share'] for g, r in zip(game, reader)])}")
    if traces:
        print()
        print("where the wake-ups come from (strace: waits that slept, by thread and by what ended them; "
              "the Wayland library's log: messages)")
        for line in traces:
            print(line)


if __name__ == "__main__":
    main(sys.argv)
