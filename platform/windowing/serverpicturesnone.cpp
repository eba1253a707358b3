// SPDX-License-Identifier: GPL-3.0-or-later
// Which desk's form of the pictures the program gets; a form this build
// lacks (Windows, or no X11 or Wayland library) keeps none.
#include "platform/windowing/serverpictures.h"

bool ServerPictures::available()
{
    return x11Available() || waylandAvailable();
}

bool ServerPictures::needsNativeWindow()
{
    return x11Available();
}

std::unique_ptr<ServerPictures> ServerPictures::create(QWidget *widget, const QList<QPixmap> &pictures,
                                                       const QColor &background)
{
    if (x11Available())
        return createX11(widget, pictures, background);
    if (waylandAvailable())
        return createWayland(widget, pictures, background);
    return nullptr;
}

#ifndef QUORVEL_SERVERPICTURES_X11
bool ServerPictures::x11Available()
{
    return false;
}

std::unique_ptr<ServerPictures> ServerPictures::createX11(QWidget *, const QList<QPixmap> &, const QColor &)
{
    return nullptr;
}
#endif

#ifndef QUORVEL_SERVERPICTURES_WAYLAND
bool ServerPictures::waylandAvailable()
{
    return false;
}

std::unique_ptr<ServerPictures> ServerPictures::createWayland(QWidget *, const QList<QPixmap> &, const QColor &)
{
    return nullptr;
}
#endif
