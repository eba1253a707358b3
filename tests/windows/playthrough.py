#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the Windows build under Wine, in Wine's own desktop, as a player
would: Win32 (not an X11 window manager) draws and moves its windows, so the
probe asks Win32 itself where they are and how they are made, and sends the
mouse and the keys; the eyes are screenshots of the desktop. Needs DISPLAY
(an X server with no window manager). Keeps its screenshots in QUORVEL_SHOTS,
or in the build's tests/windows/shots.

    playthrough.py BUILD_DIR
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from harness.pixels import green, red, share  # noqa: E402
from harness.process import run  # noqa: E402
from harness.steps import Steps, check, say, wait_until  # noqa: E402
from harness.wine import Prefix, windows_path  # noqa: E402

DESKTOP = ("quorvel", "1280x800")
MENU, NAME, CHALLENGE = "請按選單", "姓名", "Quorvel"
# Wine's default font engine makes a 21 px Chinese character 22 px wide, and
# the labels, laid out for 21, wrap; FreeType's metrics are the face's own.
PLATFORM = "windows:fontengine=freetype"
SC_MOVE, SC_SIZE = 0xF010, 0xF000


def twips(*values):
    """Positions in the windows are laid out in twips, 15 to a pixel."""
    return tuple(v // 15 for v in values)


# Where the challenge window's controls are, in its client area: x, y, w, h.
FRAME_AREA = twips(1920, 6120, 2400, 1800)
COUNT_BOX = twips(7560, 4680, 1455, 615)
TIME_BOX = twips(1680, 2760, 975, 495)
FRAME1 = twips(3960, 2160)
OPTION1 = (FRAME1[0] + 240 // 15, FRAME1[1] + 360 // 15, 1455 // 15, 255 // 15)
OPTION2 = (FRAME1[0] + 240 // 15, FRAME1[1] + 720 // 15, 975 // 15, 255 // 15)
START = (FRAME1[0] + 1680 // 15, FRAME1[1] + 1200 // 15, 975 // 15, 615 // 15)
END = twips(8400, 8160, 2295, 1455)
# Labels whose one line must show whole: rect, and how far right its ink
# reaches when no character has wrapped away (the last one's right edge,
# less a little for the face's side bearing).
WHOLE_LABELS = {
    "屍體要復活嚕^^~": (twips(360, 240, 11535, 1815), 700),
    # A full-width colon's ink is at the left of its cell.
    "時間：": (twips(360, 2880, 1215, 375), 50),
    "你已經復活：": (twips(5520, 4800, 1935, 375), 107),
    "次了": (twips(9240, 4800, 855, 375), 36),
    "下面ㄉ屍體等你來復活喲^^↓": (twips(1080, 4920, 4095, 375), 240),
    "今日挑戰著：": (twips(480, 9720, 2535, 495), 140),
}


def dark(r, g, b):
    return max(r, g, b) < 110


def centre(box):
    x, y, w, h = box
    return x + w // 2, y + h // 2


class Game:
    """The game in Wine's desktop, started by the probe so that its exit
    status is known."""

    def __init__(self, build, prefix, shots):
        self.build = build
        self.prefix = prefix
        self.shots = shots
        self.probe_exe = os.path.join(build, "winprobe.exe")
        self.status_file = os.path.join(tempfile.mkdtemp(prefix="quorvel-wine-"), "status")
        env = dict(os.environ, WINEQT_QPA_PLATFORM=PLATFORM, LC_ALL="C.UTF-8")
        self.wine = prefix.start(["explorer", f"/desktop={DESKTOP[0]},{DESKTOP[1]}", self.probe_exe, "run",
                                  windows_path(self.status_file), windows_path(os.path.join(build, "deploy", "quorvel.exe"))],
                                 env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        self.proc = self.wine.proc
        self.expect_exit = False
        self.desktop_window = wait_until(self._desktop, 30, "Wine's desktop window")

    def _desktop(self):
        r = run(["xdotool", "search", "--name", f"^{DESKTOP[0]} - Wine desktop$"], capture_output=True, text=True)
        return r.stdout.split()[0] if r.returncode == 0 and r.stdout.strip() else None

    def gone_unexpectedly(self):
        """The game ended unasked, or the desktop it runs in."""
        if self.expect_exit:
            return False
        return self.proc.poll() is not None or os.path.exists(self.status_file)

    def stop(self):
        self.wine.stop()
        self.prefix.end()

    def probe(self, *args, timeout=30):
        """The probe's facts as a dict; a key said more than once gives a
        list. Its output goes through a file: a pipe would be held open by
        any Wine service that it happened to start."""
        with tempfile.TemporaryFile() as out:
            r = self.prefix.run([self.probe_exe, *args], stdout=out, stderr=subprocess.PIPE, timeout=timeout)
            out.seek(0)
            text = out.read().decode("utf-8", "replace")
        facts = {"status": r.returncode}
        for line in text.splitlines():
            key, _, value = line.partition("=")
            if key in facts and key != "status":
                facts[key] = facts[key] if isinstance(facts[key], list) else [facts[key]]
                facts[key].append(value)
            else:
                facts[key] = value
        return facts

    def facts(self, title):
        f = self.probe("facts", title)
        check(f["status"] == 0, f"no window {title!r}")
        return f

    def window(self, title, timeout=20):
        return wait_until(lambda: (f := self.probe("facts", title))["status"] == 0 and f, timeout,
                          f"window {title!r}")

    def shown(self, title):
        return self.probe("facts", title)["status"] == 0

    def keys(self, title, *keys):
        check(self.probe("keys", title, *keys)["status"] == 0, f"keys {keys} to {title!r}")

    def click(self, title, point):
        check(self.probe("click", title, str(point[0]), str(point[1]))["status"] == 0, f"click on {title!r}")

    def client_shot(self, title, box):
        """RGB bytes of a part of a window's client area, as the screen shows it."""
        left, top = rect(self.facts(title)["client"])[:2]
        x, y, w, h = box
        return run(["import", "-window", self.desktop_window, "-crop", f"{w}x{h}+{left + x}+{top + y}",
                    "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout

    def keep(self, name, title=None):
        """The desktop kept as name.png, or with a title that window alone,
        frame and all."""
        os.makedirs(self.shots, exist_ok=True)
        path = os.path.join(self.shots, name + ".png")
        crop = []
        if title:
            x, y, w, h = frame_of(self.facts(title))
            crop = ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        run(["import", "-window", self.desktop_window, *crop, path], check=True)
        return path

    def at_rest(self, timeout=20, quiet=1.0):
        """Until no run is under way: the frame area empty, and the count
        box unchanged, for quiet seconds (a run shows a new frame every
        tenth of a second)."""
        last = [None, time.monotonic()]

        def resting():
            # The count's red digits, not the box: a text cursor blinks there.
            box = self.client_shot(CHALLENGE, COUNT_BOX)
            now = bytes(red(*box[i:i + 3]) for i in range(0, len(box), 3))
            empty = share(self.client_shot(CHALLENGE, FRAME_AREA), green) < 0.02
            if now != last[0] or not empty:
                last[0], last[1] = now, time.monotonic()
                return False
            return time.monotonic() - last[1] >= quiet
        wait_until(resting, timeout, "the runs to end")

    def read_box(self, box):
        """A text box's text, as a player would copy it out: the clipboard
        emptied first, so that an old text is never taken for it."""
        check(self.probe("clipboard", "clear")["status"] == 0, "the clipboard could not be emptied")
        self.click(CHALLENGE, centre(box))
        self.keys(CHALLENGE, "end", "shift+home", "ctrl+c")
        return wait_until(lambda: self.probe("clipboard").get("clipboard"), 10, "the box's text on the clipboard")


def rect(text):
    left, top, right, bottom = (int(v) for v in text.split(","))
    return left, top, right - left, bottom - top


def frame_of(facts):
    """The window's frame as drawn: Windows 10 counts invisible borders into
    the window's rect; DWM knows where the frame is (Wine has no DWM)."""
    return rect(facts["frame"] if facts.get("frame", "unavailable") != "unavailable" else facts["rect"])


def ink_right(pixels, w, h, ink):
    """The rightmost column of a w × h RGB shot with any ink in it, or -1."""
    right = -1
    for y in range(h):
        row = pixels[3 * w * y:3 * w * (y + 1)]
        for x in range(w - 1, right, -1):
            if ink(row[3 * x], row[3 * x + 1], row[3 * x + 2]):
                right = x
                break
    return right


def play(steps, build, shots):
    prefix = Prefix(os.path.join(build, "tests", "windows", "prefix-desktop"), display=os.environ["DISPLAY"],
                    desktop=DESKTOP)
    started = time.monotonic()
    # A copy of the prefix that the tests in the build use, with a desktop.
    prefix.make(template=Prefix(os.path.join(build, "tests", "windows", "prefix")))
    say("INFO", f"prefix ready in {time.monotonic() - started:.1f} s")
    with prefix.in_use():
        game = Game(build, prefix, shots)
        steps.scenario(game, scenario(game))
    say("INFO", f"screenshots in {shots}")


def scenario(game):
    def centred():
        menu = game.window(MENU)
        game.keep("menu-window")
        game.keep("window-menu", MENU)
        fx, fy, fw, fh = frame_of(menu)
        ax, ay, aw, ah = rect(menu["workarea"])
        off = (fx + fw / 2 - (ax + aw / 2), fy + fh / 2 - (ay + ah / 2))
        check(abs(off[0]) <= 1 and abs(off[1]) <= 1,
              f"frame {fw}x{fh}+{fx}+{fy}: its centre {off} px from the work area's {aw}x{ah}+{ax}+{ay}")

    def close_box_alone():
        menu = game.facts(MENU)
        wanted = {"style.caption": "1", "style.sysmenu": "1", "style.minimizebox": "0",
                  "style.maximizebox": "0", "style.thickframe": "0"}
        wrong = {k: menu[k] for k, v in wanted.items() if menu[k] != v}
        check(not wrong, f"style {menu['style']}: {wrong}, wanted {wanted}")

    def at_rest():
        """Where the menu window rests once whatever an earlier step set off
        is over (a window that puts itself back after a move): the same
        place three readings running."""
        seen = []

        def same_thrice():
            seen.append(game.facts(MENU)["rect"])
            return len(seen) >= 3 and len(set(seen[-3:])) == 1 and seen[-1]
        return wait_until(same_thrice, 10, "the menu window to come to rest")

    def unmoved(what, before):
        now = game.facts(MENU)
        check(now["rect"] == before, f"{what} moved the window from {before} to {now['rect']}")
        check(now["zoomed"] == "0", f"{what} maximised it")

    def system_menu():
        menu = game.facts(MENU)
        items = menu.get("sysmenu.item", [])
        items = items if isinstance(items, list) else [items]
        if menu["sysmenu.count"] != "unreadable":
            enabled = [int(i.split(",")[0], 16) for i in items if i.split(",")[1] == "enabled"]
            check(SC_MOVE not in enabled and SC_SIZE not in enabled, f"system menu: {items}")
        # Wine lends no window's menus to another program: what the menu
        # holds shows in what its keys do. M on Move starts a move, which
        # closes the menu; on nothing (or a greyed Move) the menu stays.
        for key, name in (("m", "Move"), ("s", "Size")):
            before = at_rest()
            game.keys(MENU, "alt+space")
            wait_until(lambda: game.probe("menu")["status"] == 0, 5, "the system menu to open on Alt+Space")
            if key == "m":
                game.keep("menu-window-system-menu")
            game.keys(MENU, key)
            # Either the menu is still open, or what the key chose has begun.
            state = wait_until(lambda: game.probe("menu")["status"] == 0 and "menu" or
                               game.facts(MENU)["gui.movesize"] == "1" and "moving", 5,
                               f"the system menu open, or a move begun, after {key.upper()}")
            still_open = state == "menu"
            if still_open:
                game.keys(MENU, "escape")
            else:
                # Moving (or sizing) by keyboard now: the arrows, and Enter.
                game.keys(MENU, "right", "right", "down", "down", "enter")
                wait_until(lambda: game.facts(MENU)["gui.movesize"] == "0", 5, "the move to end on Enter")
            unmoved(f"Alt+Space, {key.upper()}, arrows", before)
            check(still_open, f"Alt+Space, {key.upper()} chose {name}: the system menu offers it")

    def caption_drag():
        before = at_rest()
        game.probe("drag", MENU, "90", "70")
        unmoved("a drag on the caption", before)

    def own_move():
        # What Move in the system menu would send: the window itself refuses it.
        before = at_rest()
        if game.probe("syscommand", MENU, "move").get("syscommand") == "pending":
            wait_until(lambda: game.facts(MENU)["gui.movesize"] == "1", 5, "the move that SC_MOVE began")
            game.keys(MENU, "right", "right", "down", "down", "enter")
            wait_until(lambda: game.facts(MENU)["gui.movesize"] == "0", 5, "the move to end on Enter")
        unmoved("SC_MOVE and arrows", before)

    def caption_double_click():
        before = at_rest()
        game.probe("dblclick", MENU)
        unmoved("a double click on the caption", before)

    def start_game():
        game.click(MENU, (20, 9))
        wait_until(lambda: game.probe("menu")["status"] == 0 or any(
            "Popup" in line for line in game.probe("windows").get("window", [])), 5, "the menu 選單 to open")
        game.keep("menu-open")
        game.keys(MENU, "down", "enter")
        game.window(NAME)
        game.keep("name-dialog")
        game.keep("window-name", NAME)
        game.keys(NAME, "text:測試者", "enter")
        game.window(CHALLENGE)
        wait_until(lambda: not game.shown(MENU), 5, "the menu window to go")
        check(not game.shown(NAME), "the name dialog is still shown")
        game.keep("challenge-window")

    def labels_whole():
        broken = []
        for text, (box, reach) in WHOLE_LABELS.items():
            right = ink_right(game.client_shot(CHALLENGE, box), box[2], box[3], dark)
            if right < reach:
                broken.append(f"{text} ends at {right} of {box[2]} px, short of {reach}")
        check(not broken, "; ".join(broken))

    def presses():
        game.keys(CHALLENGE, "a")
        wait_until(lambda: share(game.client_shot(CHALLENGE, FRAME_AREA), green) > 0.5, 5, "the frames to play")
        game.keep("challenge-window-run")
        game.keep("window-challenge", CHALLENGE)
        game.at_rest()
        box = game.client_shot(CHALLENGE, COUNT_BOX)
        check(share(box, red) * len(box) // 3 >= 10, "no red digits in the count box")
        count = game.read_box(COUNT_BOX)
        check(count == "1", f"the count box reads {count!r}, not 1")
        # A second press inside the first's run nests, and both count.
        game.keys(CHALLENGE, "a")
        wait_until(lambda: share(game.client_shot(CHALLENGE, FRAME_AREA), green) > 0.5, 5, "the frames to play")
        game.keys(CHALLENGE, "a")
        game.at_rest()
        count = game.read_box(COUNT_BOX)
        check(count == "3", f"the count box reads {count!r}, not 3")

    def countdown():
        option2_shown = game.client_shot(CHALLENGE, OPTION2)
        count_before = game.client_shot(CHALLENGE, COUNT_BOX)
        game.click(CHALLENGE, (OPTION1[0] + 6, OPTION1[1] + OPTION1[3] // 2))
        game.click(CHALLENGE, centre(START))
        wait_until(lambda: share(game.client_shot(CHALLENGE, OPTION2), dark) == 0, 5, "10秒鐘 hidden by the countdown")
        game.keep("challenge-window-countdown")
        game.keys(CHALLENGE, "a")
        # The countdown may run inside the press's run, which then ends
        # after it: the count changes last. Only then is the box clicked,
        # since the key goes on to whichever control has the focus once
        # the run is over.
        wait_until(lambda: game.client_shot(CHALLENGE, OPTION2) == option2_shown, 12, "10秒鐘 shown again after 0")
        wait_until(lambda: game.client_shot(CHALLENGE, COUNT_BOX) != count_before, 5, "the press to count")
        game.at_rest()
        left = game.read_box(TIME_BOX)
        check(left == "0", f"the time box reads {left!r}, not 0")
        count = game.read_box(COUNT_BOX)
        check(count == "4", f"the count box reads {count!r}, not 4")

    def end():
        game.expect_exit = True
        game.click(CHALLENGE, centre(END))
        try:
            wait_until(lambda: os.path.exists(game.status_file), 20, "the game to end")
        except Exception:
            f = game.probe("facts", CHALLENGE)
            say("INFO", "the challenge window after the click: " +
                ", ".join(f"{k}={f.get(k)}" for k in ("status", "enabled", "foreground", "gui.menumode", "gui.movesize")))
            raise
        with open(game.status_file, encoding="ascii") as f:
            status = f.read().strip()
        check(status == "exit=0", f"the game ended with {status}")

    def kept_on_failure(number, fn):
        def step():
            try:
                fn()
            except Exception:
                say("INFO", f"kept {game.keep(f'failed-{number:02d}-{fn.__name__}')}")
                raise
        return step

    steps = [
        ("the menu window centred, frame and all, in the work area", centred),
        ("the menu window: a close box alone", close_box_alone),
        ("the menu window's system menu offers neither Move nor Size", system_menu),
        ("a drag on the menu window's caption moves nothing", caption_drag),
        ("the menu window refuses its own SC_MOVE", own_move),
        ("a double click on its caption neither moves nor maximises it", caption_double_click),
        ("選單 → 開始, a name typed: the challenge window", start_game),
        ("every label of the challenge window whole", labels_whole),
        ("A plays the frames and counts in red, nested presses too", presses),
        ("a 5-second countdown, a press counted during it", countdown),
        ("結束 ends the game with status 0", end),
    ]
    return [(what, kept_on_failure(n, fn)) for n, (what, fn) in enumerate(steps, 1)]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    build = os.path.abspath(sys.argv[1])
    for needed in ("deploy/quorvel.exe", "winprobe.exe"):
        if not os.path.exists(os.path.join(build, needed)):
            print(f"no {needed} in {build}: build it with tools/windows.sh", file=sys.stderr)
            sys.exit(1)
    shots = os.environ.get("QUORVEL_SHOTS") or os.path.join(build, "tests", "windows", "shots")
    # What an earlier run's failed steps kept would pass for this run's.
    if os.path.isdir(shots):
        for name in os.listdir(shots):
            if name.startswith("failed-") and name.endswith(".png"):
                os.unlink(os.path.join(shots, name))
    steps = Steps()
    play(steps, build, shots)
    steps.finish()


if __name__ == "__main__":
    main()
