// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form2.h"

#include "platform/platform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Platform::prepareToolkit();
    QApplication app(argc, argv);
    Platform::prepareApplication();
    Form2 menu;
    menu.show();
    return app.exec();
}
