// SPDX-License-Identifier: GPL-3.0-or-later
// A build without X11: nothing to keep pictures in.
#include "platform/windowing/serverpictures.h"

bool ServerPictures::available()
{
    return false;
}

std::unique_ptr<ServerPictures> ServerPictures::create(QWidget *, const QList<QPixmap> &, const QColor &)
{
    return nullptr;
}
