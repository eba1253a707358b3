// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_CHALLENGEFIXTURE_H
#define QUORVEL_CHALLENGEFIXTURE_H

#include "challenge/form1.h"
#include "fakeclock.h"

// The challenge window on a fake clock, for one test function: make it in
// init(), QVERIFY(show()), and reset it in cleanup().
class ChallengeFixture
{
public:
    // Shows the window and waits until it is active, so keys reach it.
    [[nodiscard]] bool show();
    void pressA(Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    FakeClock clock; // made first, gone last
    Form1 form;
};

#endif
