// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_WINDOWMANAGER_H
#define QUORVEL_WINDOWMANAGER_H

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWindow;

// What Qt cannot ask of a window manager for a window of its own. Only an
// X11 window manager can be asked; elsewhere (Wayland, offscreen, a build
// without X11) the requests do nothing.
namespace WindowManager {

// Whether an X server answers on DISPLAY (GNOME starts Xwayland when one is asked for).
bool xServerReachable();

// How long a window manager may take to say how big its frame will be,
// before the window is shown; the ones that answer do so within a few ms.
constexpr int FrameExtentsWaitMs = 15;

// Whether the program places its own windows: on X11, not on Wayland.
bool placesWindows();

// Lets the user close the window but not move or resize it. Call it
// once the native window exists and before it is shown: Qt writes these
// hints only when the window's flags change.
void allowCloseOnly(QWindow *window);

// The frame the window manager will put around the window, in device
// pixels, asked for before the window is shown; empty when none answers.
QMargins frameExtents(QWindow *window);

// The frame the window manager has put around the window, in device
// pixels, without asking; empty while it has not said.
QMargins knownFrameExtents(QWindow *window);

// Where the client area of the given size goes so that it is centred,
// frame and all, in the available area; the frame is in device pixels at
// the given ratio, everything else in Qt's own pixels.
QPoint centredClientPosition(QSize client, QMargins deviceFrame, qreal devicePixelRatio, QRect available);

}

#endif
