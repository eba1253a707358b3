// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/rules/timer.h"

#include <QTimerEvent>

Timer::Timer(QObject *parent)
    : QObject(parent)
{
}

void Timer::setInterval(int ms)
{
    ms = qMax(ms, 0);
    if (ms == 0) {
        m_timer.stop();
    } else if (ms != m_interval || !m_timer.isActive()) {
        // Setting the interval it already runs at keeps its phase: a second
        // click on a countdown's start button must not push its first tick back.
        m_timer.start(ms, Qt::PreciseTimer, this);
    }
    m_interval = ms;
}

void Timer::timerEvent(QTimerEvent *event)
{
    if (!m_timer.isActive() || event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (m_inTick)
        return;
    m_inTick = true;
    emit tick();
    m_inTick = false;
}
