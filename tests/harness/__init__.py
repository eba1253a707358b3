# SPDX-License-Identifier: GPL-3.0-or-later
"""Support for the tests that play the built game from outside, as a player
would: sessions to play it in (X11 with a window manager and a panel, sway,
GNOME), the game as a player drives it (windows, keys, what a screen reader
reads, screenshots), and steps that report PASS, FAIL or SKIP and close with
one line. Importing any of it starts nothing and reads no argument."""
