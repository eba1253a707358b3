// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_CLOCKTEXT_H
#define QUORVEL_CLOCKTEXT_H

#include <QLocale>
#include <QString>

// The menu window's clock as text.
namespace Platform {

// The time of day of the current clock as the locale writes it, with
// hours, minutes and seconds but neither date nor time zone.
QString timeOfDayText(const QLocale &locale = QLocale());

}

#endif
