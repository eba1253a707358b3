// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game.h"

#include "app/form2.h"
#include "challenge/framepictures.h"
#include "challenge/frameview.h"
#include "platform/rules/application.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMessageBox>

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

std::unique_ptr<QMessageBox> undecodableFramesMessage(const QStringList &paths)
{
    const QStringList failed = FramePictures::undecodable(paths);
    if (failed.isEmpty())
        return nullptr;
    for (const QString &picture : failed)
        qCritical("quorvel: cannot decode the picture %s", qUtf8Printable(picture));
    auto message = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Quorvel"),
                                                 QStringLiteral("遊戲的圖片無法顯示，遊戲無法開始。"),
                                                 QMessageBox::Ok);
    message->setInformativeText(QStringLiteral("有 %1 張圖片無法解碼：圖片的解碼程式可能不見了。請重新安裝 Quorvel。")
                                    .arg(failed.size()));
    message->setDetailedText(failed.join(u'\n'));
    message->button(QMessageBox::Ok)->setText(QStringLiteral("確定"));
    return message;
}

int run(int &argc, char *argv[])
{
    Platform::prepareToolkit(argc, argv);
    QApplication app(argc, argv);
    prepareApplication();
    // Without its pictures the game would be a blank area that nothing explains.
    if (const auto message = undecodableFramesMessage(FramePictures::paths())) {
        message->exec();
        return 1;
    }
    Form2 menu;
    menu.show();
    return app.exec();
}

}
