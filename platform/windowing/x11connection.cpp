// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowing/x11connection.h"

#include <QGuiApplication>

xcb_connection_t *X11Connection::get()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
