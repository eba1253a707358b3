// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_SERVERPICTURES_H
#define QUORVEL_SERVERPICTURES_H

#include <QColor>
#include <QList>
#include <QPixmap>

#include <memory>

class QWidget;

// Pictures kept by the display server, so that showing one sends no pixels.
// On X11 they are pixmaps copied into a native child window; on Wayland
// they are buffers shown on a surface of their own over the widget. Only
// where the pictures match the widget's pixels one for one; elsewhere
// (offscreen, a fractional scale, a build without the desk's library)
// there are none, and the caller paints.
class ServerPictures
{
public:
    // Whether pictures can be kept by the server for widgets here.
    static bool available();
    // Whether the widget must be a native window of its own for them (X11).
    // Ask before the widget is shown.
    static bool needsNativeWindow();
    // Sends the pictures to the server once; nullptr where they cannot go.
    // A native widget needs to be shown, any other one to have its
    // top-level window on screen.
    static std::unique_ptr<ServerPictures> create(QWidget *widget, const QList<QPixmap> &pictures,
                                                  const QColor &background);

    virtual ~ServerPictures() = default;
    // Shows picture n over the whole widget, or the background for -1.
    virtual void show(int n) = 0;
    // Places the pictures over the widget again, once it or its window's
    // frame has moved.
    virtual void place() { }

private:
    // Each desk's form, where the build has it.
    static bool x11Available();
    static std::unique_ptr<ServerPictures> createX11(QWidget *widget, const QList<QPixmap> &pictures,
                                                     const QColor &background);
    static bool waylandAvailable();
    static std::unique_ptr<ServerPictures> createWayland(QWidget *widget, const QList<QPixmap> &pictures,
                                                         const QColor &background);
};

#endif
