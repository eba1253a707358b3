// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/rules/systemclock.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTime>

double SystemClock::secondsSinceMidnight() const
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void SystemClock::sleepAndDispatch(int timeoutMs)
{
    QAbstractEventDispatcher *dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher)
        return;
    // The dispatcher sleeps until its next timer is due, so a one-shot timer
    // at the deadline bounds the sleep; any input or posted event ends it sooner.
    // Only the innermost wait ever sleeps, so one timer serves every level.
    m_wake.start(qMax(timeoutMs, 0), Qt::PreciseTimer, &m_wakeTarget);
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
#ifdef Q_OS_WIN
    // Qt's Windows dispatcher delivers posted events only as a pass begins:
    // one posted from another thread (the precise wake-up timer's tick is one)
    // ends the sleep undelivered, and the next sleep would deliver it and then
    // sleep through to its deadline. A pass that does not wait delivers it now.
    dispatcher->processEvents(QEventLoop::AllEvents);
#endif
    m_wake.stop();
}
