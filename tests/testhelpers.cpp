// SPDX-License-Identifier: GPL-3.0-or-later
#include "testhelpers.h"

#include "challenge/form1.h"
#include "platform/rules/timer.h"

#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <QTimerEvent>

namespace TestHelpers {

// Delivers a timer event by hand and returns once it is handled, so no interval has to elapse.
void tick(Timer *timer)
{
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

QList<int> shownSlots(const Form1 &form)
{
    QList<int> shown;
    for (int n = 1; n <= 10; ++n) {
        if (!form.slot(n)->isHidden())
            shown << n;
    }
    return shown;
}

void whenNameDialogOpens(std::function<void(QInputDialog *)> answer)
{
    // Call this before opening the dialog, whose own event loop then runs the check. Until an
    // input dialog is the active modal widget, each check schedules another.
    QTimer::singleShot(0, [answer] {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget()))
            answer(dialog);
        else
            whenNameDialogOpens(answer);
    });
}

}
