// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_BUSYCLOCK_H
#define QUORVEL_BUSYCLOCK_H

#include "platform/rules/systemclock.h"

// The system clocks, but a wait never sleeps: it polls the event queue
// over and over, as a wait without yielding would.
class BusyClock : public SystemClock
{
public:
    void sleepAndDispatch(int) override {}
};

#endif
