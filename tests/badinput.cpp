// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form2.h"
#include "challenge/form1.h"
#include "challenge/frameview.h"
#include "challengefixture.h"
#include "platform/rules/timer.h"
#include "testhelpers.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class BadInput : public QObject
{
    Q_OBJECT

private slots:
    void strangeNamesAreShownLiterally_data();
    void strangeNamesAreShownLiterally();
    void typingIntoTheBoxesDuringRunsAndCountdowns();
    void resizingDuringARunToTinyAndHuge();
};

void BadInput::strangeNamesAreShownLiterally_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown"); // null: exactly what the field gave
    QTest::newRow("10,000 characters") << QString(10000, QChar(0x540D)) << QString();
    QTest::newRow("markup") << QStringLiteral("<b>x</b><img src=\"/etc/passwd\"><a href=\"file:///\">y</a>") << QString();
    QTest::newRow("entities") << QStringLiteral("&lt;&amp;&#x41;") << QString();
    QTest::newRow("pasted lines") << QStringLiteral("line one\nline two\r\nthree") << QStringLiteral("line one line two  three");
    QTest::newRow("control characters") << QStringLiteral("a\x01\x07\x1b[31mred\tb\x7f") << QString();
    QTest::newRow("right to left") << QStringLiteral("שלום مرحبا \u202Eabc") << QString();
    QTest::newRow("emoji") << QStringLiteral("😀👍🏽👨‍👩‍👧 🇹🇼") << QString();
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QString();
}

void BadInput::strangeNamesAreShownLiterally()
{
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    Form2 menu;
    menu.show();
    QString given;
    TestHelpers::whenNameDialogOpens([&](QInputDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        edit->selectAll();
        edit->insert(pasted); // as a paste would
        given = dialog->textValue();
        dialog->accept();
    });
    menu.s->trigger();
    Form1 *form = menu.form1();
    QCOMPARE(form->Label7->text(), shown.isNull() ? given : shown);
    QCOMPARE(form->Label7->textFormat(), Qt::PlainText);
    QCOMPARE(form->Label7->geometry(), QRect(216, 648, 89, 33));
    QVERIFY(!form->grab().isNull()); // renders without trouble
    QCOMPARE(form->Label8->geometry(), QRect(32, 648, 169, 33));
}

void BadInput::typingIntoTheBoxesDuringRunsAndCountdowns()
{
    ChallengeFixture game;
    FakeClock &clock = game.clock;
    Form1 &form = game.form;
    clock.setTimeOfDay(9, 0, 0, 500);
    QVERIFY(game.show());
    QWindow *window = form.windowHandle();
    form.Option1->click();
    form.Command3->click();
    auto typeInto = [&](QLineEdit *box, const QString &text) {
        box->setFocus();
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    };
    clock.after(200, [&] { QTest::keyClick(window, Qt::Key_A); });
    clock.after(400, [&] { typeInto(form.Text1, QStringLiteral("xyz")); });   // inside the run
    clock.after(700, [&] { typeInto(form.Text2, QStringLiteral("99")); });    // still inside it
    clock.after(2500, [&] { typeInto(form.Text2, QStringLiteral("q")); });    // between runs
    clock.after(3000, [&] { typeInto(form.Text1, QStringLiteral("1234567890123")); });
    TestHelpers::tick(form.Timer1);
    QCOMPARE(form.Text1->text(), QStringLiteral("0"));
    // Typing never stops the program's own writes: "99" was overwritten by
    // the count. The A itself reached the focused box once its run was over,
    // and by then that was the count box; "q" came after it.
    QCOMPARE(form.reviveCount(), qint16(1));
    QCOMPARE(form.Text2->text(), QStringLiteral("1aq"));
    QVERIFY(TestHelpers::shownSlots(form).isEmpty());
}

void BadInput::resizingDuringARunToTinyAndHuge()
{
    ChallengeFixture game;
    QVERIFY(game.show());
    // What is on screen in the frame area after each change: where the view
    // is, and whether it shows the frame that is up.
    const QRect area(128, 408, 160, 120);
    QStringList wrong;
    auto look = [&](const char *after, bool seen = true) {
        FrameView *view = game.form.frameView();
        if (view->geometry() != area)
            wrong << QStringLiteral("%1: view at %2,%3 %4x%5").arg(QLatin1String(after)).arg(view->x()).arg(view->y())
                         .arg(view->width()).arg(view->height());
        if (!seen)
            return;
        const QImage shown = game.form.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        if (!view->shownSlot() || shown != view->shownSlot()->pixmap().toImage().convertToFormat(QImage::Format_RGB32))
            wrong << QStringLiteral("%1: the frame area does not show the frame that is up").arg(QLatin1String(after));
    };
    game.clock.after(150, [&] { game.form.resize(1, 1); look("tiny", false); }); // too small to show it
    game.clock.after(450, [&] { game.form.resize(6000, 5000); look("huge"); });
    game.clock.after(650, [&] { game.form.showMinimized(); });
    game.clock.after(750, [&] { game.form.showNormal(); look("shown again"); });
    game.pressA();
    QCOMPARE(game.form.reviveCount(), qint16(1));
    QCOMPARE(wrong, QStringList());
    QVERIFY(TestHelpers::shownSlots(game.form).isEmpty());
}

QTEST_MAIN(BadInput)
#include "badinput.moc"
