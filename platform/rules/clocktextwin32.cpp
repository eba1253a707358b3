// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the time as Windows itself writes it for the user, with the
// format set in the regional settings, not the locale's stock one.
#include "platform/rules/clocktext.h"

#include "platform/rules/clock.h"

#include <qt_windows.h>

#include <cmath>
#include <iterator>

namespace Platform {

QString timeOfDayText()
{
    const qint64 ms = qint64(std::floor(Clock::current().secondsSinceMidnight() * 1000.0)) % 86400000;
    SYSTEMTIME time;
    GetLocalTime(&time); // a valid date; only the time fields are written
    time.wHour = WORD(ms / 3600000);
    time.wMinute = WORD(ms / 60000 % 60);
    time.wSecond = WORD(ms / 1000 % 60);
    time.wMilliseconds = WORD(ms % 1000);
    wchar_t text[128];
    const int length = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, text, int(std::size(text)));
    if (length <= 1)
        return timeOfDayText(QLocale::system());
    return QString::fromWCharArray(text, length - 1);
}

}
