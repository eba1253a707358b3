// SPDX-License-Identifier: GPL-3.0-or-later
// The tick counter where there is no GetTickCount: the monotonic clock.
#include "platform/rules/systemclock.h"

#include <ctime>

quint32 SystemClock::tickCount() const
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const quint64 ms = quint64(now.tv_sec) * 1000 + quint64(now.tv_nsec) / 1000000;
    return quint32(ms); // keeps the low 32 bits, so it wraps like a 32-bit counter
}
