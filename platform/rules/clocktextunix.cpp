// SPDX-License-Identifier: GPL-3.0-or-later
// Where the desktop's regional format is the locale's: LC_TIME and its kin.
#include "platform/rules/clocktext.h"

namespace Platform {

QString timeOfDayText()
{
    return timeOfDayText(QLocale());
}

}
