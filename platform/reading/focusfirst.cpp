// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/reading/focusfirst.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QWidget>

FocusFirst::FocusFirst(QWidget *box)
    : QObject(box)
    , m_box(box)
{
    box->installEventFilter(this);
}

bool FocusFirst::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box || event->type() != QEvent::FocusIn)
        return false;
    // The posted copy has come back, known by its address; true here swallows it, so a box that
    // lost the focus does not act on it.
    if (event == m_later) {
        m_later = nullptr;
        // The focus may have moved on meanwhile.
        return !m_box->hasFocus();
    }
    if (!QAccessible::isActive())
        return false;
    // A copy, since the original ends with its delivery; the event queue deletes this one.
    m_later = new QFocusEvent(QEvent::FocusIn, static_cast<QFocusEvent *>(event)->reason());
    QCoreApplication::postEvent(m_box, m_later);
    return true;
}
