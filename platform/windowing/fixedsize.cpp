// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowing/fixedsize.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

FixedSize::FixedSize(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool FixedSize::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize && !m_pending) {
        const QSize fixed = m_window->minimumSize();
        if (fixed == m_window->maximumSize() && m_window->size() != fixed) {
            // Not from inside the resize: the compositor's request is still
            // being answered, and a size set now goes out with that answer.
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                if (m_window->minimumSize() == m_window->maximumSize())
                    m_window->resize(m_window->minimumSize());
            });
        }
    }
    return false;
}
