// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game.h"

int main(int argc, char *argv[])
{
    // Whatever status run returns, 1 for undecodable pictures included, becomes the exit code.
    return Game::run(argc, argv);
}
