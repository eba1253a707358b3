// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the game's windows offscreen and writes them as PNGs:
//   screenshots OUTPUT_DIR

#include "app/form2.h"
#include "challenge/form1.h"
#include "app/game.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <cstdio>

namespace {

// Renders the widget into a pixmap with grab(), so no visible screen is needed; a false return
// makes main stop with status 1 at the first failed write.
bool save(QWidget *window, const QDir &out, const QString &name)
{
    const QString path = out.filePath(name);
    if (window->grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

}

int main(int argc, char *argv[])
{
    // QApplication picks its platform plugin while being constructed, so this must run first; a
    // non-empty value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Game::prepareApplication();
    // Checked after QApplication has removed Qt's own options from argc, so "screenshots -platform
    // offscreen out" still counts as 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    Form2 menu;
    menu.show();
    // Handlers are called directly because main never enters app.exec() to deliver clicks or timer
    // ticks.
    menu.T_Click();
    menu.Timer1_Timer();
    if (!save(&menu, out, QStringLiteral("menu-window.png")))
        return 1;

    Form1 *challenge = menu.form1();
    challenge->Label7->setText(QStringLiteral("小明"));
    challenge->show();
    if (!save(challenge, out, QStringLiteral("challenge-window.png")))
        return 1;

    // Half-way through a revival: five frames up, two revivals already counted.
    for (int n = 1; n <= 5; ++n)
        challenge->slot(n)->show();
    challenge->Text2->setText(QStringLiteral("2"));
    if (!save(challenge, out, QStringLiteral("revival-in-progress.png")))
        return 1;
    return 0;
}
