# SPDX-License-Identifier: GPL-3.0-or-later
"""The game in an X11 session, as a player drives it with the mouse and the
keyboard and reads it with the eyes and a screen reader's ears."""
import os

from . import play
from .atspi import Accessible
from .process import environment
from .x11 import X11Program, screenshot, xdo


class Game(X11Program):
    """One running copy of the game. Keyword arguments change its
    environment; None takes a variable away."""

    def __init__(self, path, **env):
        changes = dict(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8")
        changes.update(env)
        super().__init__([path], env=environment(os.environ, **changes))
        self.a11y = Accessible(self.proc.pid)
        self.roles = self.a11y.pyatspi

    def click(self, name, role=None):
        self.click_at(self.a11y.extents(name, role))

    def menu(self, item):
        self.click("選單", self.roles.ROLE_MENU_ITEM)
        self.click(item, self.roles.ROLE_MENU_ITEM)

    def text(self, name):
        return self.a11y.text(name)

    def count(self):
        return self.text("你已經復活")

    def shot_of(self, name, role):
        """What the screen shows where the control is."""
        return screenshot(*self.a11y.extents(name, role))

    def frame_area(self):
        return self.shot_of("屍體", self.roles.ROLE_IMAGE)

    def count_box(self):
        return self.shot_of("你已經復活", self.roles.ROLE_TEXT)

    def wait_for_rest(self, timeout):
        return play.wait_for_rest(self, timeout)

    def open_name_dialog(self):
        """選單 → 開始 in the menu window; the name dialog's window."""
        self.focus(self.window("請按選單"))
        self.menu("開始")
        dialog = self.window("姓名")
        self.focus(dialog)
        return dialog

    def hand_over(self, typed_name):
        """The name typed into the name dialog and confirmed; the challenge window."""
        self.open_name_dialog()
        self.key("ctrl+a")
        xdo("type", "--delay", "20", typed_name)
        self.key("Return")
        challenge = self.window("Quorvel")
        self.focus(challenge)
        return challenge
