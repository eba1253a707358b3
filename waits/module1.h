// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_MODULE1_H
#define QUORVEL_MODULE1_H

#include <QtGlobal>

// The program's only ways to wait. Both keep dispatching events while they
// wait, so other handlers run to their end inside them.
namespace Module1 {

// Returns once the time of day has passed `seconds` whole-second boundaries
// since the call; looks at the clock before dispatching anything.
void WaitWholeSeconds(qint32 seconds);

// Returns at the first tick-counter reading more than seconds * 1000 ms
// after the call; dispatches events at least once.
void WaitSeconds(float seconds);

}

#endif
