// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/reading/unheard.h"

Unheard::Unheard()
    : m_previous(QAccessible::installUpdateHandler([](QAccessibleEvent *) {}))
{
}

Unheard::~Unheard()
{
    // Null gives the events back to the platform's own bridge.
    QAccessible::installUpdateHandler(m_previous);
}
