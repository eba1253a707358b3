// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_SERVERPICTURES_H
#define QUORVEL_SERVERPICTURES_H

#include <QColor>
#include <QList>
#include <QPixmap>

#include <memory>

class QWidget;

// Pictures kept in the X server, so that showing one is a copy there and
// no pixels cross the socket. Only for a native X11 child window whose
// pixels the pictures match one for one; elsewhere (Wayland, offscreen,
// scaled, a build without X11) there are none, and the caller paints.
class ServerPictures
{
public:
    // Whether pictures can be kept in the X server for widgets here: on
    // X11 only. Ask before making the widget a native window.
    static bool available();
    // Sends the pictures to the X server once; nullptr where they cannot go.
    static std::unique_ptr<ServerPictures> create(QWidget *window, const QList<QPixmap> &pictures,
                                                  const QColor &background);

    virtual ~ServerPictures() = default;
    // Shows picture n over the whole window, or the background for -1.
    virtual void show(int n) = 0;
};

#endif
