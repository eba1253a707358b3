// SPDX-License-Identifier: GPL-3.0-or-later
// A build without X11: there is no window manager to ask.
#include "platform/windowing/windowmanager.h"

namespace WindowManager {

bool xServerReachable()
{
    return false;
}

void allowCloseOnly(QWindow *)
{
}

bool placesWindows()
{
    return false;
}

QMargins frameExtents(QWindow *)
{
    return {};
}

QMargins knownFrameExtents(QWindow *)
{
    return {};
}

bool refusesNativeEvent(const QByteArray &, void *, qintptr *)
{
    return false;
}

}
