// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the program draws no frame of its own; it tells Windows which
// parts of the frame the window has, and refuses the moves Windows offers.
#include "platform/windowing/windowmanager.h"

#include <QGuiApplication>
#include <QSet>
#include <QWindow>

#include <qt_windows.h>
#include <dwmapi.h>

namespace {

// A window id names an HWND only on Qt's Windows platform, not offscreen.
HWND nativeWindow(QWindow *window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("windows"))
        return nullptr;
    return reinterpret_cast<HWND>(window->winId());
}

// The windows allowed to be closed alone.
QSet<HWND> &closeOnlyWindows()
{
    static QSet<HWND> windows;
    return windows;
}

// The system menu with Close alone: no Restore, Move, Size, Minimize or
// Maximize, and no separator left standing above Close.
void keepCloseAloneInSystemMenu(HWND hwnd)
{
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!menu)
        return;
    for (UINT command : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
        DeleteMenu(menu, command, MF_BYCOMMAND);
    while (GetMenuItemCount(menu) > 0) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_FTYPE;
        if (!GetMenuItemInfoW(menu, 0, TRUE, &item) || !(item.fType & MFT_SEPARATOR))
            break;
        DeleteMenu(menu, 0, MF_BYPOSITION);
    }
}

// The frame as the player sees it: DWM's bounds where it composes the
// desktop (Windows adds an invisible resizing margin to the window's
// rectangle), the window's rectangle where it does not (Wine, say).
RECT visibleFrame(HWND hwnd)
{
    RECT frame{};
    if (FAILED(DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame)))
        || IsRectEmpty(&frame))
        GetWindowRect(hwnd, &frame);
    return frame;
}

}

namespace WindowManager {

bool xServerReachable()
{
    return false;
}

bool placesWindows()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

void allowCloseOnly(QWindow *window)
{
    HWND hwnd = nativeWindow(window);
    if (!hwnd)
        return;
    // A fixed single border and a caption with the close box alone.
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR closeOnly = (style | WS_CAPTION | WS_SYSMENU) & ~LONG_PTR(WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    if (closeOnly != style) {
        RECT client{};
        GetClientRect(hwnd, &client);
        SetWindowLongPtrW(hwnd, GWL_STYLE, closeOnly);
        // The client area keeps its size in the new frame.
        RECT outer = client;
        AdjustWindowRectEx(&outer, DWORD(closeOnly), FALSE, DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
        SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    keepCloseAloneInSystemMenu(hwnd);
    closeOnlyWindows().insert(hwnd);
}

bool refusesNativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    if (!msg || !closeOnlyWindows().contains(msg->hwnd))
        return false;
    // A drag on the caption and the keyboard's Move both come as SC_MOVE;
    // a double click on the caption as itself, then SC_MAXIMIZE.
    bool refused = false;
    if (msg->message == WM_SYSCOMMAND) {
        switch (msg->wParam & 0xFFF0) {
        case SC_MOVE:
        case SC_SIZE:
        case SC_MAXIMIZE:
            refused = true;
            break;
        default:
            break;
        }
    } else if (msg->message == WM_NCLBUTTONDBLCLK && msg->wParam == HTCAPTION) {
        refused = true;
    }
    if (refused && result)
        *result = 0;
    return refused;
}

QMargins knownFrameExtents(QWindow *window)
{
    HWND hwnd = nativeWindow(window);
    if (!hwnd)
        return {};
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    const RECT frame = visibleFrame(hwnd);
    return QMargins(int(origin.x - frame.left), int(origin.y - frame.top), int(frame.right - (origin.x + client.right)),
                    int(frame.bottom - (origin.y + client.bottom)));
}

QMargins frameExtents(QWindow *window)
{
    // Windows sizes the frame as the window is made; there is nothing to wait for.
    return knownFrameExtents(window);
}

}
