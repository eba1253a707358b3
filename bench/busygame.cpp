// SPDX-License-Identifier: GPL-3.0-or-later
// The game with waits that never sleep: they poll the event queue without
// a pause, for the benchmark to set against the real one.
//   quorvel-busy

#include "app/form2.h"
#include "busyclock.h"
#include "platform/clock.h"
#include "challenge/form1.h"
#include "platform/application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Platform::prepareToolkit(argc, argv);
    QApplication app(argc, argv);
    Platform::prepareApplication();
    Form1::installAccessibility();
    BusyClock busy;
    const Clock::Override use(busy);
    Form2 menu;
    menu.show();
    return app.exec();
}
