// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_SYSTEMCLOCK_H
#define QUORVEL_SYSTEMCLOCK_H

#include "platform/rules/clock.h"

#include <QBasicTimer>
#include <QObject>

class SystemClock : public Clock
{
public:
    double secondsSinceMidnight() const override;
    quint32 tickCount() const override;
    void sleepAndDispatch(int timeoutMs) override;

private:
    // The wake-up timer's ticks need somewhere harmless to land.
    class WakeTarget : public QObject
    {
    protected:
        void timerEvent(QTimerEvent *) override {}
    };
    WakeTarget m_wakeTarget;
    QBasicTimer m_wake;
};

#endif
