// SPDX-License-Identifier: GPL-3.0-or-later
#include "challengefixture.h"

#include <QtTest>

bool ChallengeFixture::show()
{
    form.show();
    return QTest::qWaitForWindowActive(&form);
}

void ChallengeFixture::pressA(Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(form.windowHandle(), Qt::Key_A, modifiers);
}
