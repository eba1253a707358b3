// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/rules/clock.h"
#include "platform/rules/systemclock.h"

namespace {
Clock *overridden = nullptr;
}

Clock &Clock::current()
{
    static SystemClock system;
    return overridden ? *overridden : system;
}

Clock::Override::Override(Clock &clock)
    : m_previous(overridden)
{
    overridden = &clock;
}

Clock::Override::~Override()
{
    // Overrides must end in reverse order of creation; otherwise this could put back a clock that
    // is already gone.
    overridden = m_previous;
}
