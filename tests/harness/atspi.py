# SPDX-License-Identifier: GPL-3.0-or-later
"""The game as a screen reader sees it through AT-SPI: its controls, their
texts, states and places, and the events a screen reader hears."""
import collections

from .steps import wait_until


def pyatspi():
    import pyatspi as module
    return module


def pump():
    """Delivers the events that have arrived, as a screen reader's main loop would."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    for _ in range(1000):
        if not context.iteration(False):
            break


class Accessible:
    """The game on the accessibility bus, found by its process."""

    def __init__(self, pid):
        self.pyatspi = pyatspi()
        self.pid = pid

    def app(self):
        """The game's own entry: the one holding its windows. A platform
        theme may bring a second, empty one with the same process."""
        def find():
            for app in self.pyatspi.Registry.getDesktop(0):
                try:
                    if app is not None and app.get_process_id() == self.pid and app.childCount > 0:
                        return app
                except Exception:
                    pass
            return None
        return wait_until(find, 20, "the game's windows on the accessibility bus", 0.2)

    def find(self, name, role=None, timeout=10):
        def look():
            return self.pyatspi.utils.findDescendant(
                self.app(), lambda a: a is not None and a.name == name and (role is None or a.getRole() == role))
        return wait_until(look, timeout, f"accessible {name!r}", 0.1)

    def find_shown(self, role, timeout=10):
        """The first control of a kind that is on screen."""
        return wait_until(lambda: self.pyatspi.utils.findDescendant(
            self.app(), lambda a: a is not None and a.getRole() == role
            and a.getState().contains(self.pyatspi.STATE_SHOWING)), timeout, f"a {role} on screen")

    def text(self, name):
        return self.find(name, self.pyatspi.ROLE_TEXT).queryText().getText(0, -1)

    def has_state(self, name, role, state):
        return self.find(name, role).getState().contains(state)

    def showing(self, name, role):
        return self.has_state(name, role, self.pyatspi.STATE_SHOWING)

    def focused(self, name, role):
        return self.has_state(name, role, self.pyatspi.STATE_FOCUSED)

    def grab_focus(self, name, role):
        """Gives the control the keyboard focus, as a screen reader can,
        without clicking it (a click on 結束 would end the game)."""
        self.find(name, role).queryComponent().grabFocus()
        wait_until(lambda: self.focused(name, role), 3, f"the focus on {name}")

    def extents(self, name, role, relative_to_window=False, timeout=5):
        """Where a control lies: x, y, width and height on the screen, or
        within its window's client area (where a Wayland client cannot
        know where its window is)."""
        return self.extents_of(self.find(name, role), relative_to_window, timeout, repr(name))

    def extents_of(self, acc, relative_to_window=False, timeout=5, what="the control"):
        coords = self.pyatspi.WINDOW_COORDS if relative_to_window else self.pyatspi.DESKTOP_COORDS

        def look():
            e = acc.queryComponent().getExtents(coords)
            return (e.x, e.y, e.width, e.height) if e.width > 0 and e.height > 0 else None
        return wait_until(look, timeout, f"{what} on screen")

    def settle(self):
        """Until every event the game sent before now has been delivered: a
        question to the game, whose answer comes after all it sent before,
        then the events that arrived meanwhile."""
        window = self.app().getChildAtIndex(0)
        window.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        pump()


class Heard:
    """The events of one kind that a screen reader hears from a game,
    counted from a moment on."""

    def __init__(self, kind):
        self.events = []
        pyatspi().Registry.registerEventListener(self._heard, kind)

    def _heard(self, event):
        self.events.append(event)

    def since_now(self, a11y):
        """Forgets what the game sent before now, even what has not arrived yet."""
        a11y.settle()
        self.events.clear()

    def heard(self):
        pump()
        return list(self.events)


class TextChanges(Heard):
    """The text changes a screen reader hears, by the name of the box."""

    def __init__(self):
        super().__init__("object:text-changed")

    def of(self, name):
        def named(event):
            try:
                return event.source.name
            except Exception:
                return None
        return collections.Counter(named(e) for e in self.heard())[name]


class ShownEvents(Heard):
    """What is shown or hidden. Popup menus are not in the application's
    accessible tree: a screen reader hears of each as it is shown."""

    def __init__(self):
        super().__init__("object:state-changed:showing")
        self.popups = []

    def _heard(self, event):
        atspi = pyatspi()
        try:
            if event.source.getRole() == atspi.ROLE_POPUP_MENU:
                if event.detail1:
                    self.popups.append(event.source)
                return
            kind = "notice" if event.source.getRole() == atspi.ROLE_NOTIFICATION else "other"
        except Exception:
            kind = "other"
        self.events.append(kind)

    def counts(self):
        """What else was shown or hidden, and how many notifications (how Qt 6.4 tells of the count)."""
        kinds = collections.Counter(self.heard())
        return kinds["other"], kinds["notice"]

    def next_popup(self, timeout=5):
        def look():
            pump()
            return self.popups.pop(0) if self.popups else None
        return wait_until(look, timeout, "a popup menu", 0.02)
