/*
 * Declares the Clock subclass that overrides time of day, tick count and event waiting.
 */
#ifndef SYSTEMCLOCK_H
#define SYSTEMCLOCK_H

#include "platform/clock.h"

class SystemClock : public Clock
{
public:
    double secondsSinceMidnight() const override;
    quint32 tickCount() const override;
    void waitForEvents(int timeoutMs) override;
};

#endif
