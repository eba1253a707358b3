// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"
#include "challengefixture.h"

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
    QLineEdit *box(const QString &name) const { return m_game->form.findChild<QLineEdit *>(name); }
    void type(char c) { QTest::keyClick(m_game->form.windowHandle(), c); }

    std::unique_ptr<ChallengeFixture> m_game;
};

void Typing::init()
{
    m_game = std::make_unique<ChallengeFixture>();
    QVERIFY(m_game->show());
}

void Typing::cleanup()
{
    m_game.reset();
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
    m_game->clock.after(30, [this] { type('b'); });
    m_game->clock.after(60, [this] { type('c'); });
    m_game->clock.after(400, [&] { midRun = target->text(); });
    type('a');
    QCOMPARE(midRun, QStringLiteral("abc"));
    QCOMPARE(target->text(), afterTheRun);
    QCOMPARE(m_game->form.reviveCount(), qint16(1));
}

void Typing::burstOfAInTheTimeBoxGivesOneRunAndOneLetterEach()
{
    m_game->form.Text1->setFocus();
    const int presses = 12;
    for (int k = 1; k < presses; ++k)
        m_game->clock.after(40 * k, [this] { type('a'); });
    type('a');
    QCOMPARE(m_game->form.Text1->text(), QString(presses, u'a'));
    QCOMPARE(int(m_game->form.reviveCount()), presses);
    QCOMPARE(m_game->form.runDepth(), 0);
}

QTEST_MAIN(Typing)
#include "typing.moc"
