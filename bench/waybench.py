#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game against the naive peer natively on a headless sway: the same
presses as xbench.py, interleaved, and what each cost. Runs as an ordinary
user inside its own D-Bus session (see waybench.sh).

    waybench.py PATH_TO_QUORVEL PATH_TO_NAIVEPEER SECONDS_PER_PLAY REPETITIONS
"""
import os
import subprocess
import sys
import time

from cpucost import IDLE_SECONDS, PRESS_EVERY, measure, summary
from harness.process import Process
from harness.steps import wait_until
from harness.sway import Sway, key


def play(sway, path, name, seconds):
    program = Process([path],
                      env=dict(os.environ, QT_QPA_PLATFORM="wayland", LC_ALL="C.UTF-8"),
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def shown(title):
        wait_until(lambda: any(v.get("name") == title and v.get("visible") for v in sway.views(program.proc.pid)),
                   20, f"window {title!r}", 0.1)
    try:
        if name == "game":
            shown("請按選單")
            time.sleep(0.3)
            key("Alt_L", "Down", "Return")  # 選單, 開始
            shown("姓名")
            key("Return")
            shown("Quorvel")
        else:
            shown("naivepeer")
        time.sleep(1.5)
        keyboard = one_keyboard(seconds)
        try:
            # The presses are the keyboard's own, in step with the measure's.
            return measure(program.proc.pid, lambda: None, seconds)
        finally:
            keyboard.kill()
            keyboard.wait()
    finally:
        program.stop()


def one_keyboard(seconds):
    """All the presses of one play from one virtual keyboard, as a player's
    come from one keyboard. A wtype of its own for each press would be a new
    keyboard each time, and hand the program two new keymaps to compile per
    press, costing it more than the press itself. A Shift makes this keyboard
    the seat's current one before the measure starts; then one A every
    PRESS_EVERY s from the moment measure() starts pressing."""
    lead = 1.0
    args = ["wtype", "-s", "300", "-k", "Shift_L", "-s", str(round((lead - 0.3 + IDLE_SECONDS + 0.1) * 1000))]
    for _ in range(int(seconds / PRESS_EVERY) + 2):
        args += ["-k", "a", "-s", str(round(PRESS_EVERY * 1000))]
    keyboard = subprocess.Popen(args)
    time.sleep(lead)
    return keyboard


def main(argv):
    paths = {"game": argv[1], "peer": argv[2]}
    seconds, reps = float(argv[3]), int(argv[4])
    sway = Sway(os.environ["XDG_RUNTIME_DIR"])
    results = {"game": [], "peer": []}
    try:
        for rep in range(reps):
            for name in results:
                results[name].append(play(sway, paths[name], name, seconds))
                print(f"played {name} on sway ({rep + 1}/{reps}): {100 * results[name][-1]['share']:.3f} % of a core",
                      flush=True)
    finally:
        sway.stop()
    print()
    print(f"on sway, a press of A every {PRESS_EVERY} s for {seconds:.0f} s, {reps} interleaved repetitions; "
          "min / median / max")
    for name, runs in results.items():
        print(f"  {name:5} CPU % of a core: {summary([100 * r['share'] for r in runs])}   "
              f"wake-ups/s playing {summary([r['wakeups'] for r in runs])}, idle {summary([r['idle'] for r in runs])}")
    ratios = [g["share"] / p["share"] for g, p in zip(results["game"], results["peer"])]
    print(f"  game / peer: {summary(ratios)}")


if __name__ == "__main__":
    main(sys.argv)
