// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_CLOCK_H
#define QUORVEL_CLOCK_H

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
    // Sleeps until an event is pending or timeoutMs has passed, and
    // dispatches what arrives. May return early; callers look at the clocks again.
    virtual void sleepAndDispatch(int timeoutMs) = 0;

    // The clock everything waits on: the system's, unless an Override lives.
    static Clock &current();

    // Makes a clock the current one for as long as it lives, then puts back
    // whichever was current before, so overrides nest.
    class Override
    {
    public:
        explicit Override(Clock &clock);
        ~Override();
        Override(const Override &) = delete;
        Override &operator=(const Override &) = delete;

    private:
        Clock *m_previous;
    };
};

#endif
