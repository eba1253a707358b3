// SPDX-License-Identifier: GPL-3.0-or-later
// The game with waits that never sleep: they poll the event queue without
// a pause, for the benchmark to set against the real one.
//   quorvel-busy

#include "app/game.h"
#include "busyclock.h"
#include "platform/rules/clock.h"

int main(int argc, char *argv[])
{
    BusyClock busy;
    const Clock::Override use(busy);
    return Game::run(argc, argv);
}
