// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_RUNTIME_H
#define QUORVEL_RUNTIME_H

// What the handlers ask of the running program.
namespace Platform {

// Dispatches every event already waiting, each to its end, then returns.
void PumpEvents();

// Ends the program at once from any depth of nested handlers: no handler
// suspended in a wait ever resumes. Exit status 0.
[[noreturn]] void endProgram();

}

#endif
