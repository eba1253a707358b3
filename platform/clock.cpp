// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"
#include "platform/systemclock.h"

namespace {
// Not owned: an installed clock must stay alive until install() replaces or clears it.
Clock *installed = nullptr;
}

Clock &Clock::current()
{
    static SystemClock system;
    return installed ? *installed : system;
}

void Clock::install(Clock *clock)
{
    installed = clock;
}
