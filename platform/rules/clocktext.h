// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_CLOCKTEXT_H
#define QUORVEL_CLOCKTEXT_H

#include <QLocale>
#include <QString>

// The menu window's clock as text: the time of day of the current clock,
// with hours, minutes and seconds but neither date nor time zone.
namespace Platform {

// In the player's own regional format: on Windows as Windows writes it
// with the user's settings (clocktextwin32.cpp), elsewhere as the default
// locale does (clocktextunix.cpp).
QString timeOfDayText();

// As the given locale writes it.
QString timeOfDayText(const QLocale &locale);

}

#endif
