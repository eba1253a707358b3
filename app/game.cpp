// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game.h"

#include "app/form2.h"
#include "challenge/frameview.h"
#include "platform/rules/application.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>

namespace {

// The challenge window is a window of its own to a screen reader, as the
// menu window is, rather than a pane of one.
QAccessibleInterface *accessibleForm1(const QString &className, QObject *object)
{
    if (className == QLatin1String("Form1") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

}

namespace Game {

void prepareApplication()
{
    Platform::prepareApplication();
    QAccessible::installFactory(accessibleForm1);
    FrameView::installAccessibility();
}

int run(int &argc, char *argv[])
{
    Platform::prepareToolkit(argc, argv);
    QApplication app(argc, argv);
    prepareApplication();
    Form2 menu;
    menu.show();
    return app.exec();
}

}
