// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_FAKECLOCK_H
#define QUORVEL_FAKECLOCK_H

#include "platform/rules/clock.h"

#include <QtGlobal>

#include <functional>
#include <map>

// A clock that only moves when a wait sleeps on it. A sleep jumps straight
// to its deadline (or to the next scheduled action, or by at most maxStep),
// runs what fell due, then dispatches pending events as the real sleep would.
// The current clock for as long as it lives.
class FakeClock : public Clock
{
public:
    FakeClock() = default;

    double secondsSinceMidnight() const override { return m_dayMs / 1000.0; }
    quint32 tickCount() const override { return m_ticks; }
    void sleepAndDispatch(int timeoutMs) override;

    void setTimeOfDay(int hours, int minutes, int seconds, int ms = 0);
    void setTickCount(quint32 ticks) { m_ticks = ticks; }
    void advance(qint64 ms);
    // Runs action once the clocks have moved on by delayMs from now.
    void after(qint64 delayMs, std::function<void()> action);

    qint64 elapsedMs() const { return m_elapsed; }
    int sleeps() const { return m_sleeps; }
    // Caps how far one sleep may move the clocks, to look at a wait in between.
    void setMaxStep(qint64 ms) { m_maxStep = ms; }
    // Called at the start of every sleep, before the clocks move.
    std::function<void()> onSleep;

private:
    void runDue();

    qint64 m_dayMs = 0;
    quint32 m_ticks = 0;
    qint64 m_elapsed = 0;
    qint64 m_maxStep = 0;
    int m_sleeps = 0;
    std::multimap<qint64, std::function<void()>> m_actions;
    const Clock::Override m_override{*this};
};

#endif
