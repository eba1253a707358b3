// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLOCK_H
#define CLOCK_H

#include <QtGlobal>

// The program's two clocks and its one way of blocking. Everything that
// waits goes through here, so a test can swap in a clock it moves by hand.
class Clock
{
public:
    virtual ~Clock() = default;

    // Local time of day in seconds since midnight; restarts at 0 at midnight.
    virtual double secondsSinceMidnight() const = 0;
    // Milliseconds since some fixed start, 32 bits wide: wraps after 2^32 ms.
    virtual quint32 tickCount() const = 0;
    // Sleeps until an event is pending or timeoutMs has passed, dispatching
    // what arrives. May return early; callers look at the clocks again.
    virtual void waitForEvents(int timeoutMs) = 0;

    static Clock &current();
    // Replaces the clock for everything that waits; nullptr restores the
    // system clock. The caller keeps ownership.
    static void install(Clock *clock);
};

#endif
