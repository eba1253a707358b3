// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowing/windowmanager.h"

#include "platform/windowing/x11connection.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// The 32-bit values of a window property, at most count of them.
QList<quint32> property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type, quint32 count)
{
    QList<quint32> values;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, count), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The running window manager's name, as it gives it (_NET_WM_NAME on its
// check window).
QByteArray windowManagerName(xcb_connection_t *c)
{
    const QList<quint32> check = property(c, rootOf(c), atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1);
    if (check.isEmpty())
        return {};
    QByteArray name;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, check[0], atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 0, 64), nullptr);
    if (reply && reply->format == 8)
        name = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                          xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

QMargins readFrameExtents(xcb_connection_t *c, xcb_window_t id)
{
    const QList<quint32> e = property(c, id, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (e.size() != 4)
        return {};
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3])); // left, right, top, bottom
}

// The Motif hints: flags, functions, decorations, input mode, status.
constexpr quint32 MotifHintsLength = 5;
constexpr quint32 MotifFlagFunctions = 1; // the functions field is set
constexpr quint32 MotifFunctionClose = 0x20;
// More atoms than any window manager lists as supported.
constexpr quint32 SupportedAtomsMost = 4096;
constexpr int FrameExtentsPollMs = 2;

}

namespace WindowManager {

bool xServerReachable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const bool reached = !xcb_connection_has_error(c);
    xcb_disconnect(c);
    return reached;
}

void allowCloseOnly(QWindow *window)
{
    xcb_connection_t *c = X11Connection::get();
    if (!c || !window)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t hintsAtom = atom(c, "_MOTIF_WM_HINTS");
    // Keep the decorations Qt asked for (title bar, close box); change only
    // what the user may do with the window.
    QList<quint32> hints = property(c, id, hintsAtom, hintsAtom, MotifHintsLength);
    hints.resize(MotifHintsLength);
    hints[0] |= MotifFlagFunctions;
    hints[1] = MotifFunctionClose;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, hintsAtom, hintsAtom, 32, MotifHintsLength,
                        hints.constData());
    // KWin reads these hints only for windows that name no window type,
    // and the toolkit always names one; without it the window is a normal
    // one all the same.
    if (windowManagerName(c) == "KWin")
        xcb_delete_property(c, id, atom(c, "_NET_WM_WINDOW_TYPE"));
    xcb_flush(c);
}

bool placesWindows()
{
    return X11Connection::get() != nullptr;
}

QMargins knownFrameExtents(QWindow *window)
{
    xcb_connection_t *c = X11Connection::get();
    if (!c || !window)
        return {};
    return readFrameExtents(c, xcb_window_t(window->winId()));
}

QMargins frameExtents(QWindow *window)
{
    xcb_connection_t *c = X11Connection::get();
    if (!c || !window)
        return {};
    const xcb_window_t root = rootOf(c);
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const QList<quint32> supported = property(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, SupportedAtomsMost);
    if (!supported.contains(request))
        return {};

    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);

    // A window manager that answers does so at once; this runs once,
    // before the window is first shown, so a short bounded wait is the
    // price of no jump. One that answers only later is watched for then.
    const QDeadlineTimer deadline(FrameExtentsWaitMs);
    for (;;) {
        const QMargins frame = readFrameExtents(c, id);
        if (!frame.isNull())
            return frame;
        if (deadline.hasExpired())
            return {};
        QThread::msleep(FrameExtentsPollMs);
    }
}

bool refusesNativeEvent(const QByteArray &, void *, qintptr *)
{
    return false;
}

}
