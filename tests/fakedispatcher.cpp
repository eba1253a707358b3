// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakedispatcher.h"

#include "platform/rules/clock.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>

namespace {
// Keeps timers in a plain list and finds the due ones by comparing their due times with the
// current clock's tick count, read afresh here each time. One pass first collects the due ids,
// then sends each timer at most one event.
quint32 now()
{
    return Clock::current().tickCount();
}
}

bool FakeDispatcher::processEvents(QEventLoop::ProcessEventsFlags)
{
    emit awake();
    QCoreApplication::sendPostedEvents();
    std::vector<int> due;
    for (const Registered &timer : m_timers) {
        // The signed difference stays right when the 32-bit counter wraps: with dueAt 5 and now
        // 4294967290 it is -11, so not yet due. This holds for intervals below 2^31 ms.
        if (qint32(now() - timer.dueAt) >= 0)
            due.push_back(timer.id);
    }
    // A handler may stop or start timers, so each is looked up again.
    for (int id : due) {
        auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Registered &t) { return t.id == id; });
        if (it == m_timers.end())
            continue;
        // Rearmed before the handler runs, because the handler may change m_timers and leave the
        // iterator dangling. Counting from now drops missed periods: a 1000 ms timer served 2500
        // ms late gets one event, not three.
        it->dueAt = now() + quint32(it->interval);
        QObject *object = it->object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
    }
    return !due.empty();
}

void FakeDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object)
{
    m_timers.push_back({timerId, interval, timerType, object, now() + quint32(interval)});
}

bool FakeDispatcher::unregisterTimer(int timerId)
{
    const auto before = m_timers.size();
    std::erase_if(m_timers, [timerId](const Registered &t) { return t.id == timerId; });
    return m_timers.size() != before;
}

bool FakeDispatcher::unregisterTimers(QObject *object)
{
    const auto before = m_timers.size();
    std::erase_if(m_timers, [object](const Registered &t) { return t.object == object; });
    return m_timers.size() != before;
}

QList<QAbstractEventDispatcher::TimerInfo> FakeDispatcher::registeredTimers(QObject *object) const
{
    QList<TimerInfo> list;
    for (const Registered &t : m_timers) {
        if (t.object == object)
            list.append(TimerInfo(t.id, int(t.interval), t.type));
    }
    return list;
}

int FakeDispatcher::remainingTime(int timerId)
{
    for (const Registered &t : m_timers) {
        // An overdue timer reports 0, which keeps it apart from the -1 for an unknown id.
        if (t.id == timerId)
            return std::max(qint32(t.dueAt - now()), 0);
    }
    return -1;
}
