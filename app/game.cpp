// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game.h"

#include "app/form2.h"
#include "challenge/form1.h"
#include "platform/application.h"

#include <QApplication>

namespace Game {

int run(int &argc, char *argv[])
{
    Platform::prepareToolkit(argc, argv);
    QApplication app(argc, argv);
    Platform::prepareApplication();
    Form1::installAccessibility();
    Form2 menu;
    menu.show();
    return app.exec();
}

}
