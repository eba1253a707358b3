#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The frames natively on a headless sway: shown from the compositor's own
buffers on a surface of their own, exactly over the frame area, at output
scale 1 and 2; and, at a scale that is not a whole number, painted by the
program as before, with one line in its log saying so; and where the
program draws its own title bar, still over the frame area. The game's Wayland
traffic is read from its log (WAYLAND_DEBUG). Runs as an ordinary user
inside its own D-Bus session, with XDG_RUNTIME_DIR set (see
waylandframes.sh).

    waylandframes.py PATH_TO_QUORVEL
"""
import os
import re
import sys
import time

from harness.atspi import Accessible
from harness.pixels import green, share
from harness.process import Process, run
from harness.steps import Steps, check, say, wait_until
from harness.sway import Game, Sway, key

# Around the frame area, so that a picture out of place shows.
MARGIN = 16


class LoggedGame(Game):
    """The game with its standard error in a file of the run's own."""

    def __init__(self, sway, path, log, **env_extra):
        self.sway = sway
        self.log_path = log
        env = dict(os.environ, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", WAYLAND_DEBUG="1",
                   **env_extra)
        with open(log, "w") as f:
            Process.__init__(self, [path], env=env, stderr=f)
        self.a11y = Accessible(self.proc.pid)

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()


def shot(x, y, w, h, scale):
    """The output's pixels of a rectangle given in the compositor's
    coordinates, at the output's scale: (width, height, RGB bytes)."""
    ppm = run(["grim", "-s", str(scale), "-t", "ppm", "-g", f"{x},{y} {w}x{h}", "-"], check=True,
              capture_output=True).stdout
    _, size, _, rest = ppm.split(b"\n", 3)
    width, height = (int(n) for n in size.split())
    check((width, height) == (w * scale, h * scale), f"grim gave {width}x{height} for {w}x{h} at {scale}")
    return width, height, rest


def yellow(r, g, b):
    return r > 200 and g > 200 and b < 60


def green_box(width, height, pixels, test=green):
    """Left, top, right and bottom of the green pixels (or those test
    takes), or None."""
    xs, ys = [], []
    for y in range(height):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        hits = [x for x in range(width) if test(row[3 * x], row[3 * x + 1], row[3 * x + 2])]
        if hits:
            xs += [hits[0], hits[-1]]
            ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def frames_at(steps, sway, path, output_scale, kept, factor=1, decorated=False, **env_extra):
    """One play at an output scale; kept says whether the compositor is to
    keep the pictures or the program to paint them; factor is what the
    program scales its own window by."""
    # The same 1280x1024 of the compositor's coordinates at every scale, so
    # that the whole window stays on the output.
    if output_scale != 1:
        sway.msg("output", "HEADLESS-1", "resolution", f"{1280 * output_scale}x{1024 * output_scale}",
                 "scale", str(output_scale))
    log = os.path.join(os.environ["XDG_RUNTIME_DIR"], f"game-{output_scale}.log")
    game = LoggedGame(sway, path, log, **env_extra)
    atspi = game.a11y.pyatspi
    area = []

    def to_challenge():
        game.window("請按選單")
        game.open_name_dialog()
        key("Return")
        game.window("Quorvel")
        wait_until(lambda: game.titles() == ["Quorvel"], 3, f"the menu window to go: {game.titles()}")
        x, y = game.origin("Quorvel")
        cx, cy, w, h = game.a11y.extents("屍體", atspi.ROLE_IMAGE, relative_to_window=True)
        check((w, h) == (160, 120), f"the frame area is {w}x{h}")
        # The screen reader is told the program's own coordinates; the
        # compositor's are those times the program's own scale.
        area[:] = [x + round(cx * factor), y + round(cy * factor), round(w * factor), round(h * factor)]

    def where_it_belongs():  # and nothing left once the runs are over
        x, y, w, h = area
        scale = output_scale
        found = []

        # Each further A nests one more run, so a picture stays up until a
        # screenshot has seen it, however slow the screenshots are.
        presses = []

        def picture_seen():
            key("a")
            presses.append(1)
            width, height, pixels = shot(x - MARGIN, y - MARGIN, w + 2 * MARGIN, h + 2 * MARGIN, scale)
            box = green_box(width, height, pixels)
            if box and share(pixels, green) > 0.4 * w * h / ((w + 2 * MARGIN) * (h + 2 * MARGIN)):
                found.append(box)
                return True
            return False
        wait_until(picture_seen, 15, "a frame picture on screen", 0)
        want = (MARGIN * scale, MARGIN * scale, (MARGIN + w) * scale - 1, (MARGIN + h) * scale - 1)
        say("INFO", f"at output scale {scale}: green from {found[0]}, the frame area {want}")
        # The figure's white outline may touch an edge; green still spans it.
        check(all(abs(a - b) <= scale for a, b in zip(found[0], want)),
              f"the picture lies at {found[0]}, the frame area at {want}")
        # At rest: the count unchanged and the area empty for a second.
        last = [None, time.monotonic()]

        def at_rest():
            now = game.count()
            empty = green_box(*shot(x - MARGIN, y - MARGIN, w + 2 * MARGIN, h + 2 * MARGIN, scale)) is None
            if now != last[0] or not empty:
                last[:] = [now, time.monotonic()]
                return False
            return time.monotonic() - last[1] > 1.0
        wait_until(at_rest, 30, "the runs to end with the frame area empty", 0.2)
        check(last[0] and int(last[0]) == len(presses), f"the count is {last[0]!r} for {len(presses)} A")

    def by_whom():
        text = game.log()
        # The first subsurface made is the frames' background, on the window.
        # Objects are wl_surface@12 in libwayland's log up to 1.22, and
        # wl_surface#12 from 1.23 (Debian 13) on.
        made = re.search(r"get_subsurface\(new id (wl_subsurface[@#]\d+), (wl_surface[@#]\d+),", text)
        note = [line for line in text.splitlines() if line.startswith("Frames:")]
        if kept:
            check(made, "no subsurface of the frames' own in the game's Wayland traffic")
            background = made.group(2)
            check(f"{made.group(1)}.set_desync()" in text, "the frames' subsurface is not desynchronised")
            check(not note, f"the log says {note}")
            # Each picture attached once, the background too; a frame only
            # raises one above the others. The background's attaches are
            # counted over its own life: libwayland hands a destroyed
            # object's id to the next one made.
            life = text[text.rfind(f"create_surface(new id {background})", 0, made.start()):]
            if f"{background}.destroy(" in life:
                life = life[:life.index(f"{background}.destroy(")]
            attaches = life.count(f"{background}.attach(")
            raises = text.count(".place_above(")
            check(attaches == 1, f"{attaches} attaches to the frames' background")
            check(raises >= 9, f"{raises} pictures raised for at least one run")
        else:
            check(not made, "a subsurface made where the program paints")
            check(len(note) == 1, f"the log's lines about the frames: {note}")
            say("INFO", note[0])

    def end():
        game.expect_exit = True
        game.close("Quorvel")
        check(game.exit_status() == 0, f"exit status {game.proc.returncode}")

    def with_decorations():
        """The program draws the title bar, so its surface is larger than the
        window's content: the picture must still lie where the content puts
        it, 104, 392 from the yellow banner's corner."""
        sway.msg(f"[pid={game.proc.pid}]", "border", "csd")
        view = wait_until(lambda: (v := game.window("Quorvel")) and v["window_rect"]["height"] > 733 and v, 10,
                          "the program's own title bar")
        x, y = view["rect"]["x"] + view["window_rect"]["x"], view["rect"]["y"] + view["window_rect"]["y"]
        found = []

        def both_seen():
            key("a")
            width, height, pixels = shot(x, y, 450, 600, 1)
            banner = green_box(width, height, pixels, yellow)
            if not banner:
                return False
            # Below the banner's row only: a title bar may hold green of its own.
            below = banner[1] + 300
            picture = green_box(width, height - below, pixels[3 * width * below:])
            if picture and picture[2] - picture[0] > 150:
                picture = (picture[0], picture[1] + below, picture[2], picture[3] + below)
                found[:] = [banner, picture]
                return True
            return False
        wait_until(both_seen, 15, "the banner and a frame picture on screen", 0)
        banner, picture = found
        say("INFO", f"with the program's title bar: the banner from {banner[:2]}, the picture from {picture[:2]}")
        check((picture[0] - banner[0], picture[1] - banner[1]) == (104, 392),
              f"the picture lies {picture[0] - banner[0]}, {picture[1] - banner[1]} from the banner")
        game.wait_for_rest(30)

    how = "kept by the compositor" if kept else "painted by the program"
    steps.scenario(game, [
        (f"at output scale {output_scale}{' with ' + str(env_extra) if env_extra else ''}: the challenge window",
         to_challenge),
        ("the pictures exactly over the frame area, and nothing left after the runs", where_it_belongs),
        (f"the pictures {how}", by_whom),
    ] + ([("with the program's own title bar, the pictures still where the window's content puts them",
           with_decorations)] if decorated else []) + [
        ("a close request ends the game with status 0", end),
    ])
    if output_scale != 1:
        sway.msg("output", "HEADLESS-1", "resolution", "1280x1024", "scale", "1")


def main(argv):
    path = argv[1]
    steps = Steps()
    sway = Sway(os.environ["XDG_RUNTIME_DIR"])
    try:
        frames_at(steps, sway, path, 1, True, decorated=True)
        frames_at(steps, sway, path, 2, True)
        # A fractional scale would need a viewport: the program paints.
        frames_at(steps, sway, path, 1, False, factor=1.5, QT_SCALE_FACTOR="1.5")
    finally:
        sway.stop()
    steps.finish()


if __name__ == "__main__":
    main(sys.argv)
