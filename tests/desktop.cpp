// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form2.h"
#include "challenge/form1.h"
#include "platform/rules/application.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// What the game asks of the application before its first window: Qt's own
// texts in Chinese, one face everywhere, the game's icon and names.
class Desktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textBoxMenusSpeakChinese();
    void popupsAndDialogsShareTheWindowsFace();
    void windowsCarryTheGamesIconAndName();
};

void Desktop::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Platform::prepareApplication();
}

void Desktop::textBoxMenusSpeakChinese()
{
    QLineEdit box(QStringLiteral("x"));
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // After the tab stands the shortcut, named as the keys are labelled (Ctrl+Z).
        const QString caption = action->text().section(u'\t', 0, 0);
        entries << caption;
        QVERIFY2(!latinWord.match(caption).hasMatch(), qPrintable(caption));
    }
    QVERIFY2(entries.size() >= 6, qPrintable(entries.join(u'|')));
    // Traditional characters, not Simplified: 貼 against 贴, 選 against 选, and so on.
    const QString all = entries.join(QString());
    const QRegularExpression simplified(QStringLiteral("[贴选删复择]"));
    QVERIFY2(!simplified.match(all).hasMatch(), qPrintable(all));
    for (const QString &traditional : {QStringLiteral("貼上"), QStringLiteral("全部選擇"), QStringLiteral("刪除")})
        QVERIFY2(all.contains(traditional), qPrintable(traditional + QStringLiteral(" in ") + all));
}

void Desktop::popupsAndDialogsShareTheWindowsFace()
{
    Form2 menu;
    Form1 challenge;
    QInputDialog dialog;
    dialog.setTextValue(QStringLiteral("you are name")); // makes its field
    QMenu popup;
    const QString face = QFontInfo(challenge.Label7->font()).family();
    QCOMPARE(QFontInfo(menu.A->font()).family(), face);
    QCOMPARE(QFontInfo(popup.font()).family(), face);
    QCOMPARE(QFontInfo(dialog.font()).family(), face);
    QCOMPARE(QFontInfo(dialog.findChild<QLineEdit *>()->font()).family(), face);
    QCOMPARE(QFontInfo(QApplication::font()).pixelSize(), 12); // 9 pt at 96 dpi
}

void Desktop::windowsCarryTheGamesIconAndName()
{
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("quorvel"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.quorvel.Quorvel"));
    Form2 menu;
    Form1 challenge;
    for (QWidget *window : {static_cast<QWidget *>(&menu), static_cast<QWidget *>(&challenge)}) {
        const QIcon icon = window->windowIcon();
        QVERIFY(!icon.isNull());
        // The game's own picture at every size it ships, pixel for pixel:
        // the theme's copy, where installed, is the same file.
        for (int size : {48, 64, 128, 256}) {
            const QImage shipped = QImage(QStringLiteral(":/icons/%1/org.quorvel.Quorvel.png").arg(size))
                                       .convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(shipped.size(), QSize(size, size));
            const QImage shown = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(shown == shipped, qPrintable(QStringLiteral("the %1 px icon is not the game's").arg(size)));
        }
    }
}

QTEST_MAIN(Desktop)
#include "desktop.moc"
