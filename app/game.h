// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_GAME_H
#define QUORVEL_GAME_H

// The whole program: the toolkit and the application set up, the menu
// window shown, events dispatched until the game ends.
namespace Game {

// Every one-time setting of the running game, once the application
// exists: the platform's, and how its windows reach screen readers.
void prepareApplication();

// Waits on whichever clock is current when it is called. Returns the exit status.
int run(int &argc, char *argv[]);

}

#endif
