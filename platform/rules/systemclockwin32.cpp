// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the tick counter is the system's own.
#include "platform/rules/systemclock.h"

#include <qt_windows.h>

quint32 SystemClock::tickCount() const
{
    // Milliseconds since Windows started, 32 bits wide: wraps after 49.7 days.
    return quint32(GetTickCount());
}
