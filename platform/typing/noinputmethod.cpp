// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/typing/noinputmethod.h"

#include <QInputMethodQueryEvent>
#include <QWidget>

// Parented to the box, so the filter is deleted along with it.
NoInputMethod::NoInputMethod(QWidget *box)
    : QObject(box)
    , m_box(box)
{
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->installEventFilter(this);
}

bool NoInputMethod::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box || event->type() != QEvent::InputMethodQuery)
        return false;
    auto *query = static_cast<QInputMethodQueryEvent *>(event);
    // Every other answer as the box gives it.
    for (uint bit = 1; bit; bit <<= 1) {
        const auto q = Qt::InputMethodQuery(bit);
        if (query->queries() & q)
            query->setValue(q, q == Qt::ImEnabled ? QVariant(false) : m_box->inputMethodQuery(q));
    }
    event->accept();
    // Keeps the box from handling the query itself, which would overwrite the false given for
    // Qt::ImEnabled; every other requested value must therefore be filled in above.
    return true;
}
