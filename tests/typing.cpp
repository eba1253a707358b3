// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"
#include "challengefixture.h"

#include <QInputDialog>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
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
    void theAKeyCountsWhateverTheLayout_data();
    void theAKeyCountsWhateverTheLayout();
    void noInputMethodComposesInTheBoxesButTheNameFieldKeepsIt();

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

void Typing::theAKeyCountsWhateverTheLayout_data()
{
    QTest::addColumn<int>("key");       // what Qt makes of the key in the layout
    QTest::addColumn<QString>("text");
    // Where the key is, as X11 and Wayland say it: 38 is A on a US
    // keyboard, 24 is Q (Windows' scan codes differ, and go unread there).
    QTest::addColumn<int>("scanCode");
    // What Windows makes of the key in the layout: the letter a Latin
    // layout types, else the US letter in its place (unread elsewhere).
    QTest::addColumn<int>("virtualKey");
    QTest::addColumn<bool>("counts");
    QTest::newRow("us: a") << int(Qt::Key_A) << "a" << 38 << 0x41 << true;
    QTest::newRow("de: a") << int(Qt::Key_A) << "a" << 38 << 0x41 << true;
    QTest::newRow("fr: the key labelled A") << int(Qt::Key_A) << "a" << 24 << 0x41 << true;
    QTest::newRow("fr: q where a US A is") << int(Qt::Key_Q) << "q" << 38 << 0x51 << false;
    QTest::newRow("ru: ф where a US A is") << 0x0424 << "ф" << 38 << 0x41 << true;
    QTest::newRow("ru: Ф with Shift") << 0x0424 << "Ф" << 38 << 0x41 << true;
    QTest::newRow("ru: й where a US Q is") << 0x0419 << "й" << 24 << 0x51 << false;
    QTest::newRow("el: α where a US A is") << 0x0391 << "α" << 38 << 0x41 << true;
    QTest::newRow("uk: ф where a US A is") << 0x0424 << "ф" << 38 << 0x41 << true;
    QTest::newRow("a letter with no place") << 0x0424 << "ф" << 0 << 0 << false;
    QTest::newRow("a made-up A, no place") << int(Qt::Key_A) << "a" << 0 << 0 << true;
}

void Typing::theAKeyCountsWhateverTheLayout()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, scanCode);
    QFETCH(int, virtualKey);
    QFETCH(bool, counts);
    m_game->form.Command1->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, quint32(scanCode), quint32(virtualKey), 0, text);
    QCoreApplication::sendEvent(m_game->form.windowHandle(), &press);
    QCOMPARE(m_game->form.reviveCount(), qint16(counts ? 1 : 0));
}

void Typing::noInputMethodComposesInTheBoxesButTheNameFieldKeepsIt()
{
    auto takesInputMethod = [](QWidget *widget) {
        QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
        QCoreApplication::sendEvent(widget, &query);
        return query.value(Qt::ImEnabled).toBool();
    };
    QVERIFY(!takesInputMethod(m_game->form.Text1));
    QVERIFY(!takesInputMethod(m_game->form.Text2));
    // The boxes still take typed letters, as plain keys.
    m_game->form.Text1->setFocus();
    QTest::keyClick(m_game->form.windowHandle(), 'x');
    QCOMPARE(m_game->form.Text1->text(), QStringLiteral("x"));
    // Names are typed in Chinese.
    QInputDialog dialog;
    dialog.setTextValue(QStringLiteral("you are name"));
    QVERIFY(takesInputMethod(dialog.findChild<QLineEdit *>()));
}

QTEST_MAIN(Typing)
#include "typing.moc"
