// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/typing/optiongroup.h"

#include <QKeyEvent>
#include <QRadioButton>

OptionGroup::OptionGroup(const QList<QRadioButton *> &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
    for (QRadioButton *option : options)
        option->installEventFilter(this);
}

bool OptionGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    int step = 0;
    if (key == Qt::Key_Down || key == Qt::Key_Right)
        step = 1;
    else if (key == Qt::Key_Up || key == Qt::Key_Left)
        step = -1;
    const auto from = m_options.indexOf(static_cast<QRadioButton *>(watched));
    if (step == 0 || from < 0)
        return false;
    const auto count = m_options.size();
    // Stops before coming back round to the starting option; if no other is visible and enabled,
    // focus and selection stay put.
    for (qsizetype i = 1; i < count; ++i) {
        // C++ remainders can be negative: with three options, Up from index 0 gives -1 % 3 = -1,
        // and adding 3 makes it 2, the last option.
        QRadioButton *next = m_options.at(((from + step * i) % count + count) % count);
        if (next->isVisibleTo(next->window()) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            next->setChecked(true);
            break;
        }
    }
    // Consumed even when nothing moved, so the button's own arrow handling never runs.
    return true;
}
