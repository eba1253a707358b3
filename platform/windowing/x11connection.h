// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_X11CONNECTION_H
#define QUORVEL_X11CONNECTION_H

struct xcb_connection_t;

// Qt's own connection to the X server, for what the game asks of X that Qt
// does not. Only in a build with X11.
class X11Connection
{
public:
    // The connection when the game runs on X11, else nullptr: an offscreen
    // or Wayland window's id names no X window, whatever connection Qt holds.
    static xcb_connection_t *get();
};

#endif
