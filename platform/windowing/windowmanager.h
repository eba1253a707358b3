// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_WINDOWMANAGER_H
#define QUORVEL_WINDOWMANAGER_H

#include <QByteArray>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWindow;

// What Qt cannot ask of a window manager for a window of its own: an X11
// window manager's hints (windowmanagerx11.cpp), or Windows' own styles,
// system menu and window messages (windowmanagerwin32.cpp). Elsewhere
// (Wayland, offscreen, a build without either) the requests do nothing.
namespace WindowManager {

// Whether an X server answers on DISPLAY (GNOME starts Xwayland when one is asked for).
bool xServerReachable();

// How long a window manager may take to say how big its frame will be,
// before the window is shown; the ones that answer do so within a few ms.
constexpr int FrameExtentsWaitMs = 15;

// Whether the program places its own windows: on X11 and Windows, not on Wayland.
bool placesWindows();

// Lets the user close the window but not move, resize, minimise or
// maximise it. Call it once the native window exists and before it is
// shown: Qt writes these hints only when the window's flags change.
void allowCloseOnly(QWindow *window);

// Whether a message to a window allowed to close alone would move, size
// or maximise it, and is refused; for that window's nativeEvent(). Only
// Windows sends such messages, and sends them to the window itself, past
// every application-wide filter.
bool refusesNativeEvent(const QByteArray &eventType, void *message, qintptr *result);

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
