// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_UNHEARD_H
#define QUORVEL_UNHEARD_H

#include <QAccessible>

// While one lives, no accessibility event leaves the program. For changes
// to what nobody can see: a screen reader drops them, but only after each
// has crossed the bus and woken it.
class Unheard
{
public:
    Unheard();
    ~Unheard();
    Unheard(const Unheard &) = delete;
    Unheard &operator=(const Unheard &) = delete;

private:
    QAccessible::UpdateHandler m_previous;
};

#endif
