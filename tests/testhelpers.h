// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_TESTHELPERS_H
#define QUORVEL_TESTHELPERS_H

#include <QList>

#include <functional>

class Form1;
class QInputDialog;
class Timer;

namespace TestHelpers {

// What the dispatcher does when the timer falls due.
void tick(Timer *timer);

// Frames 1 ... 9 and the marker 10 that are shown, by number.
QList<int> shownSlots(const Form1 &form);

// Answers the name dialog once it is up, from inside its own event loop.
void whenNameDialogOpens(std::function<void(QInputDialog *)> answer);

}

#endif
