// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_GAME_H
#define QUORVEL_GAME_H

#include <QStringList>

#include <memory>

class QMessageBox;

// The whole program: the toolkit and the application set up, the menu
// window shown, events dispatched until the game ends.
namespace Game {

// Every one-time setting of the running game, once the application
// exists: the platform's, and how its windows reach screen readers.
void prepareApplication();

// What the player is told at start when some of the given pictures cannot
// be decoded, which would leave the frame area blank all game: a message
// in Chinese, each picture named in a log line as well. Nullptr when every
// picture decodes.
std::unique_ptr<QMessageBox> undecodableFramesMessage(const QStringList &paths);

// Waits on whichever clock is current when it is called. Returns the exit
// status: 1 when the pictures cannot be shown, and the game does not start.
int run(int &argc, char *argv[]);

}

#endif
