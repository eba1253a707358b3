// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
// Moves simulated time and runs each scheduled action at its moment, even while another action is
// itself sleeping; only the time of day wraps, at this length.
constexpr qint64 msPerDay = 86400000;
}

void FakeClock::setTimeOfDay(int hours, int minutes, int seconds, int ms)
{
    m_dayMs = ((hours * 60 + minutes) * 60 + seconds) * qint64(1000) + ms;
}

void FakeClock::advance(qint64 ms)
{
    m_dayMs = (m_dayMs + ms) % msPerDay;
    m_ticks += quint32(ms);
    m_elapsed += ms;
    runDue();
}

void FakeClock::after(qint64 delayMs, std::function<void()> action)
{
    m_actions.emplace(m_elapsed + delayMs, std::move(action));
}

void FakeClock::runDue()
{
    while (!m_actions.empty() && m_actions.begin()->first <= m_elapsed) {
        // Taken out before it runs, since the action may sleep and re-enter runDue, which would
        // otherwise start it again.
        auto action = std::move(m_actions.begin()->second);
        m_actions.erase(m_actions.begin());
        action();
    }
}

void FakeClock::sleepAndDispatch(int timeoutMs)
{
    ++m_sleeps;
    if (onSleep)
        onSleep();
    qint64 step = std::max(timeoutMs, 0);
    // Stops at the next action, so a 1000 ms sleep with an action due in 250 moves only 250.
    if (!m_actions.empty())
        step = std::min(step, std::max<qint64>(m_actions.begin()->first - m_elapsed, 0));
    if (m_maxStep > 0)
        step = std::min(step, m_maxStep);
    advance(step);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
