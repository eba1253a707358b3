#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the built game through a real X server under a window manager, as a
player would: the mouse and the keyboard through xdotool, the eyes through
screenshots, and a screen reader's ears through AT-SPI. Needs DISPLAY, a
window manager and a D-Bus session bus. With QUORVEL_SHOTS set to a folder,
it keeps the screenshots of menus and windows there. A panel along the top
of the screen takes part of it, as on a desktop.

    realwindow.py PATH_TO_QUORVEL
"""
import os
import re
import subprocess
import sys
import time

import pyatspi
from Xlib import Xatom

from harness.atspi import ShownEvents, TextChanges
from harness.pixels import green, red, share
from harness.play import SOURCE, watch_countdown
from harness.steps import Steps, check, say, wait_until
from harness.x11 import Panel, keep_screenshot, xdo
from harness.x11game import Game

LATIN_WORD = re.compile(r"[A-Za-z]{2,}")
PANEL_HEIGHT = 40


class Ears:
    """What a screen reader hears of the game: what is shown and hidden,
    popup menus among it, and text changes."""

    def __init__(self):
        self.shown = ShownEvents()
        self.texts = TextChanges()


def check_chinese_menu(game, ears, where):
    """The entries of the popup menu just shown, as a screen reader reads
    them: Chinese, each one."""
    popup = ears.shown.next_popup()
    entries = [popup.getChildAtIndex(i).name for i in range(popup.childCount)]
    keep_screenshot("context-menu-" + where)
    # After a tab stands the shortcut, named as the keys are labelled (Ctrl+Z).
    latin = [e for e in entries if LATIN_WORD.search(e.split("\t")[0])]
    game.key("Escape")
    entries = [e for e in entries if e]
    check(len(entries) >= 6 and not latin, f"menu of the {where}: {entries}")
    return entries


def right_click(game, ears, name, role):
    ears.shown.since_now(game.a11y)
    ears.shown.popups.clear()
    acc = game.a11y.find(name, role) if name else game.a11y.find_shown(role)
    game.click_at(game.a11y.extents_of(acc), "3")


def clear_box(game, name):
    game.click(name, pyatspi.ROLE_TEXT)
    game.key("End")
    for _ in range(len(game.text(name))):
        game.key("BackSpace")
    wait_until(lambda: game.text(name) == "", 3, f"{name} emptied")



def full_session(steps, path, ears):
    game = Game(path)

    def start():
        menu = game.window("請按選單")
        check(not game.visible("Quorvel"), "challenge window open at start")
        x, y = game.geometry(menu)
        ax, ay, aw, ah = game.work_area()
        check(ay == PANEL_HEIGHT, f"the panel takes no room: work area {ax},{ay} {aw}x{ah}")
        check(abs(x + 162 - (ax + aw // 2)) <= 3, f"menu window not centred: x={x}")

    def unmovable():
        menu = game.window("請按選單")
        off = game.frame_off_centre(menu)
        check(abs(off[0]) <= 2 and abs(off[1]) <= 2, f"frame centre {off} px from the free part's")
        fx, fy, fw, fh = game.frame(menu)
        before = game.geometry(menu)
        grip_y = fy + (before[1] - fy) // 2
        xdo("mousemove", "--sync", str(fx + 60), str(grip_y), "mousedown", "1")
        for _ in range(12):
            xdo("mousemove_relative", "--sync", "9", "7")
            time.sleep(0.02)
        xdo("mouseup", "1")
        time.sleep(0.3)
        check(game.geometry(menu) == before, f"moved from {before} to {game.geometry(menu)}")

    def identity():
        with open(os.path.join(SOURCE, "data", "org.quorvel.Quorvel.desktop.in"), encoding="utf-8") as f:
            wm_class = re.search(r"^StartupWMClass=(.*)$", f.read(), re.M).group(1)
        menu = game.window("請按選單")
        names = game.prop(menu, "WM_CLASS").decode().split("\0")
        check(names[1] == wm_class, f"WM_CLASS {names} against StartupWMClass={wm_class}")
        icon = game.prop(menu, "_NET_WM_ICON", Xatom.CARDINAL)
        check(icon is not None and len(icon) > 2, "no _NET_WM_ICON")
        sizes, i = [], 0
        while i + 2 <= len(icon):
            w, h = icon[i], icon[i + 1]
            if w == 48:
                pixels = icon[i + 2:i + 2 + w * h]
                # The figure's green ground, the game's own picture.
                greenish = sum(1 for p in pixels if (p >> 8) & 0xFF > 200 and (p >> 16) & 0xFF < 80)
                check(greenish > w * h // 4, "the 48 px icon is not the game's")
            sizes.append(w)
            i += 2 + w * h
        check(48 in sizes, f"icon sizes {sizes}")

    def clock():
        # The hidden clock ticks, and nobody is told.
        hidden = wait_until(lambda: game.text("現在時間"), 3, "a time in the hidden clock box")
        wait_until(lambda: game.text("現在時間") != hidden, 3, "the hidden clock to move")
        heard = ears.texts.of("現在時間")
        check(heard == 0, f"{heard} text changes heard of the hidden clock")
        game.focus(game.window("請按選單"))
        game.menu("現在時間")
        first = wait_until(lambda: game.text("現在時間"), 3, "a time in the clock box")
        second = wait_until(lambda: (t := game.text("現在時間")) != first and t, 3, "the clock to move")
        check(first[-2:] != second[-2:], f"seconds did not change: {first} {second}")
        # Shown, it is heard as it ticks.
        wait_until(lambda: ears.texts.of("現在時間") > 0, 3, "a screen reader to hear the clock tick")

    name = "Tester <b>x</b>"

    def start_game():
        game.hand_over(name)
        check(not game.visible("請按選單"), "menu window still shown")
        # From here on the clock is hidden; what it sent while shown may
        # still be on its way.
        ears.texts.since_now(game.a11y)
        game.a11y.find(name, pyatspi.ROLE_LABEL)
        check(game.count() == "", "count box not empty at start")

    def challenge_identity():
        challenge = game.window("Quorvel")
        names = game.prop(challenge, "WM_CLASS").decode().split("\0")
        check(names[1] == "quorvel", f"WM_CLASS {names}")
        check(game.prop(challenge, "_NET_WM_ICON", Xatom.CARDINAL) is not None, "no _NET_WM_ICON")
        keep_screenshot("challenge-window")

    def context_menus():
        for box, where in (("時間", "time-box"), ("你已經復活", "count-box")):
            right_click(game, ears, box, pyatspi.ROLE_TEXT)
            entries = check_chinese_menu(game, ears, where)
        say("INFO", f"the boxes' menu reads {entries}")
        game.focus(game.window("Quorvel"))

    def one_press():
        ears.shown.since_now(game.a11y)
        before = int(game.count() or 0)
        game.key("a")
        time.sleep(0.45)
        check(share(game.frame_area(), green) > 0.5, "no green frame area during the run")
        wait_until(lambda: game.count() == str(before + 1), 3, f"the count to show {before + 1}")
        time.sleep(0.2)
        check(share(game.frame_area(), green) < 0.02, "frame area not empty after the run")
        box = game.count_box()
        check(share(box, red) * len(box) // 3 >= 10, "no red digits in the count box")
        # All the game sent for the run, heard.
        game.a11y.settle()
        others, notices = ears.shown.counts()
        check(others == 0, f"{others} things shown or hidden during one run")
        # The count may be told once; no frame is.
        check(notices <= 1, f"{notices} notifications for one run")
        # The menu window's clock, hidden with it, still ticks, unheard.
        heard = ears.texts.of("現在時間")
        check(heard == 0, f"{heard} text changes heard of the hidden clock")

    def shown_again():
        challenge = game.window("Quorvel")
        before = game.frame_area()
        xdo("windowminimize", "--sync", str(challenge))
        time.sleep(0.3)
        xdo("windowactivate", "--sync", str(challenge))
        # The frame area is drawn again as it was, not left as the server had it.
        wait_until(lambda: game.frame_area() == before, 3, "the frame area drawn again as it was")
        game.focus(challenge)

    def two_presses():
        before = int(game.count() or 0)
        game.key("a")
        time.sleep(0.15)
        game.key("a")
        wait_until(lambda: game.count() == str(before + 2), 5, f"the count to show {before + 2}")
        check(game.wait_for_rest(10) == str(before + 2), f"count moved on past {before + 2}")

    def typing_order():
        for box in ("時間", "你已經復活"):
            before = int(game.count() or 0)
            clear_box(game, box)
            xdo("type", "--delay", "40", "abc")
            time.sleep(0.2)
            mid_run = game.text(box)
            final = int(game.wait_for_rest(10))
            check(mid_run == "abc", f"{box} showed {mid_run!r} during the run")
            check(final == before + 1, f"{final - before} runs for one a")
            if box == "時間":
                check(game.text(box) == "abc", f"time box holds {game.text(box)!r}")

    def burst():
        before = int(game.count() or 0)
        clear_box(game, "時間")
        xdo("type", "--delay", "60", "a" * 10)
        final = int(game.wait_for_rest(30))
        check(game.text("時間") == "a" * 10, f"time box holds {game.text('時間')!r}")
        check(final == before + 10, f"{final - before} runs for ten presses")
        clear_box(game, "時間")
        game.click("在壹次讓Quorvel^^", pyatspi.ROLE_PUSH_BUTTON)  # harmless at rest; the box loses the focus

    def held():
        before = int(game.count() or 0)
        game.autorepeat(True)
        xdo("keydown", "a")
        time.sleep(2)
        xdo("keyup", "a")
        final = int(game.wait_for_rest(180))
        say("INFO", f"two seconds of a held A gave {final - before} revivals")
        # The X server repeats a held key 25 times a second after 660 ms:
        # some 30 repeats, all well inside the nesting limit.
        check(final - before >= 20, f"only {final - before} revivals from a held key")
        check(game.proc.poll() is None, "the game died")

    def countdown():
        game.click("5秒鐘", pyatspi.ROLE_RADIO_BUTTON)
        game.click("開始", pyatspi.ROLE_PUSH_BUTTON)
        game.focus(game.window("Quorvel"))
        check(not game.a11y.showing("10秒鐘", pyatspi.ROLE_RADIO_BUTTON), "10秒鐘 still shown during the countdown")
        shots = []
        watch_countdown(game, lambda: game.key("a"), lambda _: shots.append(game.shot_of("時間", pyatspi.ROLE_TEXT)))
        check(len(set(shots)) >= 3, "the time box did not change on screen")

    def hide_button():
        before = int(game.count() or 0)
        game.key("a")
        time.sleep(0.35)
        game.click("在壹次讓Quorvel^^", pyatspi.ROLE_PUSH_BUTTON)
        check(int(game.wait_for_rest(10)) == before + 1, "the run did not finish and count")

    def end():
        game.expect_exit = True
        game.click("結束", pyatspi.ROLE_PUSH_BUTTON)
        check(game.exit_status() == 0, f"exit status {game.proc.returncode}")

    steps.scenario(game, [
        ("only the menu window opens, centred", start),
        ("the menu window's frame is centred in the free part of the screen and a drag of its title bar "
         "does not move it", unmovable),
        ("the windows carry the game's icon and a WM_CLASS the desktop entry names", identity),
        ("現在時間 reveals a clock that moves every second; a screen reader hears it tick only while "
         "it is shown", clock),
        ("開始 asks for the name and opens the challenge window with it, as plain text", start_game),
        ("the challenge window carries the game's icon and WM_CLASS too", challenge_identity),
        ("the right-click menus of both boxes are in Chinese", context_menus),
        ("one press of A plays the frames, then empties the area and counts one more in red, "
         "and a screen reader hears of no frame, nor of the hidden clock", one_press),
        ("minimised and shown again, the frame area is drawn again", shown_again),
        ("two quick presses add two", two_presses),
        ("abc typed quickly reaches the time box and the count box in order, with one run for the a", typing_order),
        ("a burst of A in the time box: one run and one letter for each press", burst),
        ("A held down for two seconds nests a run for every repeat, and all of them count", held),
        ("a 5-second countdown runs in the time box while A goes on counting", countdown),
        ("在壹次讓Quorvel^^ during a run: the run goes on and counts", hide_button),
        ("結束 ends the game with status 0", end),
    ])


def scaled(steps, path):
    game = Game(path, QT_SCALE_FACTOR="1.5")

    def centred():
        menu = game.window("請按選單")
        w, h = game.size(menu)
        check(abs(w - 486) <= 2, f"the menu window is {w} px wide, not 1.5 x 324")
        off = game.frame_off_centre(menu)
        check(abs(off[0]) <= 2 and abs(off[1]) <= 2, f"frame centre {off} px from the free part's")
    steps.scenario(game, [("scaled by 1.5, the menu window's frame is centred in the free part of the screen",
                           centred)])


def pasted_name(steps, path, ears):
    game = Game(path)
    clipboard = []

    def run():
        dialog = game.open_name_dialog()
        keep_screenshot("name-dialog")
        right_click(game, ears, None, pyatspi.ROLE_TEXT)  # the dialog's only field
        check_chinese_menu(game, ears, "name-field")
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1"], stdin=subprocess.PIPE)
        clipboard.append(clip)
        clip.stdin.write("王小明\n第二行\r\n第三行".encode())
        clip.stdin.close()
        time.sleep(0.3)
        game.focus(dialog)
        game.key("ctrl+a")
        game.key("ctrl+v")
        game.key("Return")
        challenge = game.window("Quorvel")
        game.focus(challenge)
        # One line of text; the narrow label still wraps it at its spaces.
        game.a11y.find("王小明 第二行  第三行", pyatspi.ROLE_LABEL)
        keep_screenshot("pasted-name")
    try:
        steps.scenario(game, [("the name dialog's field has a Chinese menu, and a pasted three-line name "
                               "shows on one line", run)])
    finally:
        for clip in clipboard:
            if clip.poll() is None:
                clip.kill()
                clip.wait()


def close_box(steps, path, what, setup):
    game = Game(path)

    def run():
        setup(game)
        game.expect_exit = True
        check(game.exit_status(10) == 0, f"exit status {game.proc.returncode}")
    steps.scenario(game, [(f"the close box {what}", run)])


def close_menu(game):
    game.wm_close(game.window("請按選單"))


def close_with_dialog_open(game):
    dialog = game.open_name_dialog()
    menu = game.window("請按選單")
    game.wm_close(menu)  # blocked by the dialog, as on any desktop
    time.sleep(1)
    check(game.proc.poll() is None and game.visible("姓名"), "closing the blocked menu window did something")
    game.wm_close(dialog)  # the dialog's own close box cancels it
    challenge = game.window("Quorvel")
    game.focus(challenge)
    game.a11y.find("今日挑戰著：", pyatspi.ROLE_LABEL)
    game.wm_close(challenge)


def close_during_run(game):
    challenge = game.hand_over("x")
    game.key("a")
    time.sleep(0.3)
    game.wm_close(challenge)


def close_during_countdown(game):
    challenge = game.hand_over("x")
    game.click("15秒鐘", pyatspi.ROLE_RADIO_BUTTON)
    game.click("開始", pyatspi.ROLE_PUSH_BUTTON)
    wait_until(lambda: game.text("時間") == "14", 5, "the countdown to run")
    game.wm_close(challenge)


def main(argv):
    path = argv[1] if len(argv) > 1 else "quorvel"
    ears = Ears()
    steps = Steps()
    panel = Panel(PANEL_HEIGHT)
    try:
        full_session(steps, path, ears)
        scaled(steps, path)
        pasted_name(steps, path, ears)
        close_box(steps, path, "of the menu window ends the game", close_menu)
        close_box(steps, path, "of the menu window does nothing while the name dialog is open", close_with_dialog_open)
        close_box(steps, path, "of the challenge window during a run ends the game", close_during_run)
        close_box(steps, path, "of the challenge window during a countdown ends the game", close_during_countdown)
    finally:
        panel.close()
    steps.finish()


if __name__ == "__main__":
    main(sys.argv)
