// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/frameslot.h"

FrameSlot::FrameSlot(const QPixmap &picture, QObject *parent)
    : QObject(parent)
    , m_picture(picture)
{
}

void FrameSlot::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // Stored before the signal goes out: the frame view reads isHidden() again while handling it.
    m_visible = visible;
    emit visibilityChanged(visible);
}
