// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowing/stayscentred.h"

#include "platform/windowing/windowmanager.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

StaysCentred::StaysCentred(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_frameLook.setInterval(FrameLookMs);
    connect(&m_frameLook, &QTimer::timeout, this, &StaysCentred::lookForFrame);
    m_moveOver.setSingleShot(true);
    m_moveOver.setInterval(MoveOverMs);
    connect(&m_moveOver, &QTimer::timeout, this, &StaysCentred::moveBack);
    window->installEventFilter(this);
    // Centred for the client area alone until the frame is known.
    window->move(centredClientPosition());
}

QPoint StaysCentred::centredClientPosition() const
{
    const QScreen *screen = m_window->screen();
    if (!screen)
        return m_window->pos();
    return WindowManager::centredClientPosition(m_window->size(), m_frame, m_window->devicePixelRatio(),
                                                screen->availableGeometry());
}

bool StaysCentred::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Show && !m_shown && !event->spontaneous()) {
        // The native window exists now and is not on screen yet: the last
        // moment to say what the player may do with it (the toolkit writes
        // these hints only when the window's flags change) and to centre
        // the whole frame without a visible jump.
        m_shown = true;
        if (QWindow *handle = m_window->windowHandle()) {
            WindowManager::allowCloseOnly(handle);
            m_frame = WindowManager::frameExtents(handle);
            if (!m_frame.isNull()) {
                // The client area's place: once the toolkit knows the frame,
                // move() would take the point for the frame's.
                m_window->setGeometry(QRect(centredClientPosition(), m_window->size()));
                // Windows' compositor tells the frame it draws only once the
                // window is up; the frame given before may differ by its margins.
                QTimer::singleShot(0, this, &StaysCentred::lookForFrame);
            } else if (WindowManager::placesWindows()) {
                m_frameLook.start();
            }
        }
    } else if (event->type() == QEvent::Move && m_shown && m_window->isVisible()
               && m_window->geometry().topLeft() != centredClientPosition()) {
        m_moveOver.start();
    }
    return false;
}

void StaysCentred::lookForFrame()
{
    QWindow *handle = m_window->windowHandle();
    const QMargins frame = handle ? WindowManager::knownFrameExtents(handle) : QMargins();
    if (!frame.isNull()) {
        m_frameLook.stop();
        if (frame == m_frame)
            return;
        m_frame = frame;
        moveBack();
    } else if (++m_looks >= FrameLooks) {
        m_frameLook.stop();
    }
}

void StaysCentred::moveBack()
{
    const QPoint centred = centredClientPosition();
    if (m_window->isVisible() && m_window->geometry().topLeft() != centred)
        m_window->setGeometry(QRect(centred, m_window->size()));
}
