# SPDX-License-Identifier: GPL-3.0-or-later
"""What a player does and sees in the game, whatever the display: a game
here is the X11 or the Wayland one, each with count(), frame_area(), text()
and a11y."""
import os
import time

from .pixels import green, share
from .steps import check, wait_until

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def drag(pointer, start, modifier=None, steps=12):
    """A mouse drag from start, with modifier held if given, as a hand
    makes one: a motion at a time. pointer has key(name, down),
    move(x, y), move_by(dx, dy) and button(down)."""
    if modifier:
        pointer.key(modifier, True)
    pointer.move(*start)
    pointer.button(True)
    for _ in range(steps):
        pointer.move_by(9, 7)
        time.sleep(0.02)
    pointer.button(False)
    if modifier:
        pointer.key(modifier, False)


def wait_for_rest(game, timeout, quiet=1.5):
    """Until the game's frame area has been empty, and its count unchanged,
    for quiet seconds; returns the count."""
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


def watch_countdown(game, press_a, seen_at=None):
    """With a 5-second countdown just started: what the 時間 box shows until
    0, with two presses of A on the way that must count. seen_at(text) is
    called as each new number shows."""
    before = int(game.count() or 0)
    seen = []
    start = time.monotonic()
    pressed = 0
    while time.monotonic() - start < 9 and (not seen or seen[-1] != "0"):
        t = game.text("時間")
        if t and (not seen or seen[-1] != t):
            seen.append(t)
            if seen_at:
                seen_at(t)
        if pressed < 2 and time.monotonic() - start > 1.2 + 1.5 * pressed:
            press_a()
            pressed += 1
        time.sleep(0.05)
    check(seen[-3:] == ["2", "1", "0"] and seen[0] in ("5", "4"), f"countdown showed {seen}")
    atspi = game.a11y.pyatspi
    wait_until(lambda: game.a11y.showing("10秒鐘", atspi.ROLE_RADIO_BUTTON), 3, "10秒鐘 back after 0")
    check(int(game.wait_for_rest(20)) == before + 2, "presses during the countdown not counted")


def desktop_entry_id(source=SOURCE):
    """The desktop entry's name, which a Wayland app_id must equal."""
    for name in os.listdir(os.path.join(source, "data")):
        if name.endswith(".desktop.in"):
            return name[: -len(".desktop.in")]
    raise FileNotFoundError("no desktop entry in data/")
