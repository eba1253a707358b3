// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form2.h"
#include "challenge/form1.h"
#include "fakeclock.h"
#include "platform/timer.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>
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
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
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
    FakeClock clock;
    clock.setTimeOfDay(9, 0, 0, 500);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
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
    QTimerEvent tick(form.Timer1->timerId());
    QCoreApplication::sendEvent(form.Timer1, &tick);
    QCOMPARE(form.Text1->text(), QStringLiteral("0"));
    // Typing never stops the program's own writes: "99" was overwritten by
    // the count. The A itself reached the focused box once its run was over,
    // and by then that was the count box; "q" came after it.
    QCOMPARE(form.reviveCount(), qint16(1));
    QCOMPARE(form.Text2->text(), QStringLiteral("1aq"));
    for (int n = 1; n <= 10; ++n)
        QVERIFY(form.slot(n)->isHidden());
}

void BadInput::resizingDuringARunToTinyAndHuge()
{
    FakeClock clock;
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QRect slot = form.I1->geometry();
    clock.after(150, [&] { form.resize(1, 1); });
    clock.after(450, [&] { form.resize(6000, 5000); });
    clock.after(650, [&] { form.showMinimized(); });
    clock.after(750, [&] { form.showNormal(); });
    QTest::keyClick(form.windowHandle(), Qt::Key_A);
    QCOMPARE(form.reviveCount(), qint16(1));
    QCOMPARE(form.I1->geometry(), slot);
    for (int n = 1; n <= 10; ++n)
        QVERIFY(form.slot(n)->isHidden());
}

QTEST_MAIN(BadInput)
#include "badinput.moc"
