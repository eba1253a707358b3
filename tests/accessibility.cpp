// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form2.h"
#include "app/game.h"
#include "challenge/form1.h"
#include "challenge/frameview.h"
#include "challengefixture.h"
#include "platform/reading/announcer.h"
#include "testhelpers.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

QString accessibleName(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
}

}

class Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Game::prepareApplication(); }
    void controlsAreNamedInChinese_data();
    void controlsAreNamedInChinese();
    void countIsReadableAfterEachRevival();
    void frameAreaIsOnePictureThatAFrameChangeDoesNotAnnounce();
    void windowsAreFramesAndTheChallengeWindowSaysWhatToDo();
    void eachCountIsAnnouncedOnceWhenItChanges();
    void countdownAnnouncesItsStartItsLastSecondsAndItsEnd_data();
    void countdownAnnouncesItsStartItsLastSecondsAndItsEnd();
    void announcerIsANotificationNamedByItsMessage();
    void countBoxReadsAsOneRunOfItsWholeText();
};

void Accessibility::controlsAreNamedInChinese_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("count box") << "Text2" << "你已經復活";
    QTest::newRow("countdown box") << "Text1" << "時間";
    QTest::newRow("end button") << "Command1" << "結束";
    QTest::newRow("hide button") << "Command2" << "在壹次讓Quorvel^^";
    QTest::newRow("start button") << "Command3" << "開始";
    QTest::newRow("5 seconds") << "Option1" << "5秒鐘";
    QTest::newRow("10 seconds") << "Option2" << "10秒鐘";
    QTest::newRow("15 seconds") << "Option3" << "15秒鐘";
    QTest::newRow("group box") << "Frame1" << "挑戰時間選擇";
    QTest::newRow("name caption") << "Label8" << "今日挑戰著：";
    QTest::newRow("frame area") << "frameView" << "屍體";
    QTest::newRow("menu window's clock") << "Form2.Text1" << "現在時間";
}

void Accessibility::controlsAreNamedInChinese()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    Form1 form;
    Form2 menu;
    QWidget *widget = control.startsWith(QLatin1String("Form2."))
                          ? menu.findChild<QWidget *>(control.mid(6))
                          : form.findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(accessibleName(widget), name);
}

void Accessibility::countIsReadableAfterEachRevival()
{
    ChallengeFixture game;
    Form1 &form = game.form;
    QVERIFY(game.show());
    QAccessibleInterface *count = QAccessible::queryAccessibleInterface(form.Text2);
    QCOMPARE(count->text(QAccessible::Value), QString());
    for (const QString &expected : {QStringLiteral("1"), QStringLiteral("2")}) {
        QTest::keyClick(form.windowHandle(), Qt::Key_A);
        QCOMPARE(count->text(QAccessible::Name), QStringLiteral("你已經復活"));
        QCOMPARE(count->text(QAccessible::Value), expected);
    }
}

void Accessibility::frameAreaIsOnePictureThatAFrameChangeDoesNotAnnounce()
{
    ChallengeFixture game;
    Form1 &form = game.form;
    QVERIFY(game.show());
    QAccessibleInterface *frames = QAccessible::queryAccessibleInterface(form.findChild<QWidget *>("frameView"));
    QCOMPARE(frames->role(), QAccessible::Graphic);
    // A screen reader hears of a widget shown or hidden; a run shows and
    // hides none, whatever it does to the frame slots.
    struct ShowsAndHides : QObject
    {
        QStringList seen;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched->isWidgetType() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
                seen << watched->objectName() + (event->type() == QEvent::Show ? u'+' : u'-');
            return false;
        }
    } spy;
    qApp->installEventFilter(&spy);
    QTest::keyClick(form.windowHandle(), Qt::Key_A);
    qApp->removeEventFilter(&spy);
    QCOMPARE(form.Text2->text(), QStringLiteral("1"));
    QCOMPARE(spy.seen, QStringList());
    QCOMPARE(frames->text(QAccessible::Name), QStringLiteral("屍體"));
}

void Accessibility::windowsAreFramesAndTheChallengeWindowSaysWhatToDo()
{
    Form1 form;
    Form2 menu;
    QAccessibleInterface *challenge = QAccessible::queryAccessibleInterface(&form);
    QCOMPARE(challenge->role(), QAccessible::Window);
    QCOMPARE(QAccessible::queryAccessibleInterface(&menu)->role(), QAccessible::Window);
    QCOMPARE(challenge->text(QAccessible::Name), QStringLiteral("Quorvel"));
    QCOMPARE(challenge->text(QAccessible::Description), form.Label3->text());
}

void Accessibility::eachCountIsAnnouncedOnceWhenItChanges()
{
    ChallengeFixture game;
    Form1 &form = game.form;
    QVERIFY(game.show());
    QStringList said;
    connect(form.announcer(), &Announcer::announced, this, [&](const QString &m) { said << m; });
    int whileRunning = 0;
    game.clock.onSleep = [&] { whileRunning += int(said.size()); };
    game.pressA();
    // Nothing while the frames play: the count when it is reached, in the
    // words the window shows beside the box.
    QCOMPARE(whileRunning, 0);
    QCOMPARE(said, QStringList{QStringLiteral("你已經復活：1次了")});

    // A press during a run: its own count first, then the outer run's.
    said.clear();
    game.clock.onSleep = nullptr;
    game.clock.after(300, [&] { game.pressA(); });
    game.pressA();
    QCOMPARE(said, (QStringList{QStringLiteral("你已經復活：2次了"), QStringLiteral("你已經復活：3次了")}));
}

void Accessibility::countdownAnnouncesItsStartItsLastSecondsAndItsEnd_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("said");
    const QStringList last = {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"),
                              QStringLiteral("時間到。你已經復活：1次了")};
    QTest::newRow("5 seconds") << 1 << QStringList{QStringLiteral("5")} + last;
    QTest::newRow("10 seconds") << 2 << QStringList{QStringLiteral("10")} + last;
    QTest::newRow("15 seconds") << 3 << QStringList{QStringLiteral("15")} + last;
}

void Accessibility::countdownAnnouncesItsStartItsLastSecondsAndItsEnd()
{
    QFETCH(int, option);
    QFETCH(QStringList, said);
    ChallengeFixture game;
    Form1 &form = game.form;
    QVERIFY(game.show());
    game.pressA(); // the end says the count reached
    QStringList heard;
    connect(form.announcer(), &Announcer::announced, this, [&](const QString &m) { heard << m; });
    QList<QRadioButton *>{form.Option1, form.Option2, form.Option3}.at(option - 1)->setChecked(true);
    form.Command3->click();
    TestHelpers::tick(QList<Timer *>{form.Timer1, form.Timer2, form.Timer3}.at(option - 1));
    QCOMPARE(form.Text1->text(), QStringLiteral("0"));
    QCOMPARE(heard, said);
}

void Accessibility::announcerIsANotificationNamedByItsMessage()
{
    QWidget window;
    Announcer announcer(&window);
    window.show();
    QVERIFY(announcer.isHidden());
    announcer.announce(QStringLiteral("你已經復活：7次了"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&announcer);
    QCOMPARE(iface->role(), QAccessible::Notification);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("你已經復活：7次了"));
    QVERIFY(!announcer.isVisible()); // never drawn, never in the way
}

void Accessibility::countBoxReadsAsOneRunOfItsWholeText()
{
    Form1 form;
    form.Text2->setText(QStringLiteral("10"));
    form.Text2->selectAll();
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(form.Text2);
    QCOMPARE(box->role(), QAccessible::EditableText);
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("10"));
    QVERIFY(box->state().editable);
    QAccessibleTextInterface *text = box->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 2);
    QCOMPARE(text->text(0, 2), QStringLiteral("10"));
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(QPair(start, end), QPair(0, 2));
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // What a screen reader cuts the line by: one run, from first to last.
    for (int offset : {0, 1}) {
        text->attributes(offset, &start, &end);
        QCOMPARE(QPair(start, end), QPair(0, 2));
    }
    box->editableTextInterface()->insertText(2, QStringLiteral("3"));
    QCOMPARE(form.Text2->text(), QStringLiteral("103"));
#endif
}

QTEST_MAIN(Accessibility)
#include "accessibility.moc"
