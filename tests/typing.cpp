// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"
#include "fakeclock.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

// Letters typed into a box while runs play reach it in the order typed,
// each once, and every A still starts exactly one run.
class Typing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lettersReachTheBoxInTypingOrder_data();
    void lettersReachTheBoxInTypingOrder();
    void burstOfAInTheTimeBoxGivesOneRunAndOneLetterEach();

private:
    QLineEdit *box(const QString &name) const { return m_form->findChild<QLineEdit *>(name); }
    void type(char c) { QTest::keyClick(m_form->windowHandle(), c); }

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<Form1> m_form;
};

void Typing::init()
{
    m_clock = std::make_unique<FakeClock>();
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void Typing::cleanup()
{
    m_form.reset();
    m_clock.reset();
}

void Typing::lettersReachTheBoxInTypingOrder_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("afterTheRun"); // the count box gets the count written over it
    QTest::newRow("time box") << QStringLiteral("Text1") << QStringLiteral("abc");
    QTest::newRow("count box") << QStringLiteral("Text2") << QStringLiteral("1");
}

void Typing::lettersReachTheBoxInTypingOrder()
{
    QFETCH(QString, boxName);
    QFETCH(QString, afterTheRun);
    QLineEdit *target = box(boxName);
    target->setFocus();
    // "b" and "c" follow quickly, while the run for "a" waits.
    QString midRun;
    m_clock->after(30, [this] { type('b'); });
    m_clock->after(60, [this] { type('c'); });
    m_clock->after(400, [&] { midRun = target->text(); });
    type('a');
    QCOMPARE(midRun, QStringLiteral("abc"));
    QCOMPARE(target->text(), afterTheRun);
    QCOMPARE(m_form->reviveCount(), qint16(1));
}

void Typing::burstOfAInTheTimeBoxGivesOneRunAndOneLetterEach()
{
    m_form->Text1->setFocus();
    const int presses = 12;
    for (int k = 1; k < presses; ++k)
        m_clock->after(40 * k, [this] { type('a'); });
    type('a');
    QCOMPARE(m_form->Text1->text(), QString(presses, u'a'));
    QCOMPARE(int(m_form->reviveCount()), presses);
    QCOMPARE(m_form->runDepth(), 0);
}

QTEST_MAIN(Typing)
#include "typing.moc"
