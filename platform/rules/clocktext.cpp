// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/rules/clocktext.h"

#include "platform/rules/clock.h"

#include <QTime>

#include <cmath>

namespace {

// A locale's long time format made fit for a clock: time-zone fields
// removed, and day periods Qt cannot write turned into AM/PM.
QString clockFormat(const QString &format)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (quoted) {
            out += c;
        } else if (c == u'B') {
            // Qt takes CLDR's day period "B" (zh_TW: 下午) as a literal letter;
            // its own AM/PM field gives the same words.
            while (i + 1 < format.size() && format.at(i + 1) == u'B')
                ++i;
            out += QStringLiteral("AP");
        } else if (c != u't') {
            out += c;
        }
    }
    out.remove(QStringLiteral("()"));
    out.remove(QStringLiteral("[]"));
    out = out.trimmed();
    while (out.contains(QStringLiteral("  ")))
        out.replace(QStringLiteral("  "), QStringLiteral(" "));
    return out;
}

}

namespace Platform {

QString timeOfDayText(const QLocale &locale)
{
    const double seconds = Clock::current().secondsSinceMidnight();
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::floor(seconds * 1000.0)) % 86400000);
    return locale.toString(time, clockFormat(locale.timeFormat(QLocale::LongFormat)));
}

}
