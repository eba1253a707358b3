// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/frameslot.h"

FrameSlot::FrameSlot(const QPixmap &picture, const QRect &geometry, QObject *parent)
    : QObject(parent)
    , m_picture(picture)
    , m_geometry(geometry)
{
}

void FrameSlot::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibilityChanged(visible);
}
