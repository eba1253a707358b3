// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/rules/runtime.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace Platform {

void PumpEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void endProgram()
{
    std::fflush(nullptr);
    // Not exit(): static destructors would run while suspended handlers
    // still hold the stack, and nothing here has anything to save.
    std::_Exit(0);
}

}
