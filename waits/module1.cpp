// SPDX-License-Identifier: GPL-3.0-or-later
#include "waits/module1.h"

#include "platform/rules/clock.h"
#include "platform/rules/runtime.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint32 secondsPerDay = 86400;
// Longest single sleep; the loop simply sleeps again.
constexpr double longestSleepMs = 60000.0;

qint32 wholeSecond(const Clock &clock)
{
    return qint32(std::floor(clock.secondsSinceMidnight()));
}

int msUntilNextWholeSecond(const Clock &clock)
{
    const double now = clock.secondsSinceMidnight();
    // Less a hair, so that rounding in the subtraction does not add a millisecond.
    const double ms = std::ceil((std::floor(now) + 1.0 - now) * 1000.0 - 1e-6);
    return std::clamp(int(ms), 1, 1000);
}

}

namespace Module1 {

void WaitWholeSeconds(qint32 seconds)
{
    Clock &clock = Clock::current();
    const qint32 start = wholeSecond(clock);
    qint32 previous = start;
    qint32 days = 0;
    for (;;) {
        const qint32 now = wholeSecond(clock);
        if (now < previous)
            days += 1; // the clock restarted at midnight
        previous = now;
        const double elapsed = double(now) + double(days) * secondsPerDay - double(start);
        if (elapsed >= seconds)
            return;
        Platform::PumpEvents();
        clock.sleepAndDispatch(msUntilNextWholeSecond(clock));
    }
}

void WaitSeconds(float seconds)
{
    Clock &clock = Clock::current();
    const quint32 start = clock.tickCount();
    const double limit = double(seconds) * 1000.0;
    for (;;) {
        Platform::PumpEvents();
        // Unsigned difference: stays right across the counter's wrap.
        const quint32 elapsed = clock.tickCount() - start;
        if (!(limit > double(elapsed)))
            return;
        const double remaining = std::min(std::ceil(limit - double(elapsed)), longestSleepMs);
        clock.sleepAndDispatch(int(remaining));
    }
}

}
