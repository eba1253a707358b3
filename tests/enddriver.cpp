// SPDX-License-Identifier: GPL-3.0-or-later
// Plays one way of ending the program, named on the command line, and
// prints "ending" just before. Whatever follows it must never run.

#include "app/form2.h"
#include "challenge/form1.h"
#include "fakeclock.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QByteArray scenario = argv[1];
    FakeClock clock;
    Form2 menu;
    menu.show();
    auto ending = [] {
        std::printf("ending\n");
        std::fflush(stdout);
    };

    if (scenario == "menu-end") {
        ending();
        menu.ov->trigger();
    } else if (scenario == "menu-close") {
        ending();
        menu.close();
    } else {
        Form1 *challenge = menu.form1();
        challenge->show();
        menu.hide();
        if (!QTest::qWaitForWindowActive(challenge))
            return 3;
        QWindow *window = challenge->windowHandle();
        if (scenario == "end-click") {
            ending();
            challenge->Command1->click();
        } else if (scenario == "end-enter") {
            ending();
            QTest::keyClick(window, Qt::Key_Return);
        } else if (scenario == "end-space") {
            ending();
            QTest::keyClick(window, Qt::Key_Space);
        } else if (scenario == "challenge-close") {
            ending();
            challenge->close();
        } else if (scenario == "end-inside-nested-runs") {
            // A second run starts inside the first; the end button is clicked
            // inside the second. Neither run may go on afterwards.
            clock.after(250, [window] { QTest::keyClick(window, Qt::Key_A); });
            clock.after(500, [challenge, ending] {
                ending();
                challenge->Command1->click();
                std::printf("inner run resumed\n");
            });
            QTest::keyClick(window, Qt::Key_A);
            std::printf("outer run resumed\n");
        } else {
            return 2;
        }
    }
    std::printf("returned\n");
    return 1;
}
