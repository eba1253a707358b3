// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_FAKEDISPATCHER_H
#define QUORVEL_FAKEDISPATCHER_H

#include <QAbstractEventDispatcher>

#include <vector>

// An event dispatcher whose timers run on the installed clock's tick
// counter: a timer falls due once the counter has moved on by its interval
// since it was started, as a real dispatcher's do in real time. Set it
// before the application is made; it never sleeps.
class FakeDispatcher : public QAbstractEventDispatcher
{
public:
    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier *) override {}
    void unregisterSocketNotifier(QSocketNotifier *) override {}
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override {}
    void interrupt() override {}

private:
    struct Registered
    {
        int id;
        qint64 interval;
        Qt::TimerType type;
        QObject *object;
        quint32 dueAt;
    };
    std::vector<Registered> m_timers;
};

#endif
