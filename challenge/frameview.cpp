// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/frameview.h"

#include "challenge/frameslot.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// To a screen reader the frame area is one picture with one name.
QAccessibleInterface *accessibleFrameView(const QString &className, QObject *object)
{
    if (className == QLatin1String("FrameView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    return nullptr;
}

}

void FrameView::installAccessibility()
{
    QAccessible::installFactory(accessibleFrameView);
}

FrameView::FrameView(QWidget *parent)
    : QWidget(parent)
{
    // Every pixel is painted here, so Qt need not paint what lies behind.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("屍體"));
}

void FrameView::addSlot(FrameSlot *slot)
{
    m_slots.append(slot);
    connect(slot, &FrameSlot::visibilityChanged, this, &FrameView::slotChanged);
    slotChanged();
}

FrameSlot *FrameView::shownSlot() const
{
    const auto top = std::find_if(m_slots.crbegin(), m_slots.crend(), [](FrameSlot *s) { return !s->isHidden(); });
    return top == m_slots.crend() ? nullptr : *top;
}

void FrameView::slotChanged()
{
    FrameSlot *shown = shownSlot();
    if (shown == m_shown)
        return;
    m_shown = shown;
    // At once rather than through a posted request: one frame, one paint,
    // and no extra round of the event loop to wake for.
    repaint();
}

void FrameView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_shown)
        painter.drawPixmap(0, 0, m_shown->pixmap());
    else
        painter.fillRect(event->rect(), palette().window());
}
