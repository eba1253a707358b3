// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form2.h"
#include "challenge/form1.h"
#include "challenge/frameview.h"
#include "challengefixture.h"

#include <QAccessible>
#include <QGroupBox>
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
    void initTestCase() { FrameView::installAccessibility(); }
    void controlsAreNamedInChinese_data();
    void controlsAreNamedInChinese();
    void countIsReadableAfterEachRevival();
    void frameAreaIsOnePictureThatAFrameChangeDoesNotAnnounce();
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

QTEST_MAIN(Accessibility)
#include "accessibility.moc"
