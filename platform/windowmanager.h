// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WINDOWMANAGER_H
#define WINDOWMANAGER_H

#include <QMargins>

class QWindow;

// What Qt cannot ask of an X11 window manager for a window of its own.
// Elsewhere (Wayland, offscreen) each of these does nothing.
class WindowManager
{
public:
    // Lets the user close the window but not move or resize it. Call it
    // once the native window exists and before it is shown: Qt writes these
    // hints only when the window's flags change.
    static void allowCloseOnly(QWindow *window);

    // The frame the window manager will put around the window, asked for
    // before the window is shown; empty when no window manager answers.
    static QMargins frameExtents(QWindow *window);
};

#endif
