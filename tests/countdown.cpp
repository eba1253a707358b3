// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"
#include "challengefixture.h"
#include "platform/rules/timer.h"
#include "testhelpers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>
#include <QtTest>

#include <memory>

using TestHelpers::tick;

// Drives the challenge form on a fake clock and records each change of the text in Text1 while a
// countdown runs. A typical test picks an option, clicks Command3 to arm the matching timer, then
// calls tick, and the tick that starts a countdown returns only after zero. Whatever must happen
// during the run is therefore scheduled on the clock, or hooked to its sleeps, beforehand.
// Afterwards the recorded texts show the order of the numbers, and the clock's elapsed time shows
// their pace.
class Countdown : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startWithNoLengthChosenDoesNothing();
    void eachLengthCountsDownToZeroHidingTheOtherLengths_data();
    void eachLengthCountsDownToZeroHidingTheOtherLengths();
    void oneClickGivesExactlyOneCountdown();
    void revivalsRunInsideACountdown();
    void countdownDueDuringARevivalRunsWholeInsideIt();
    void anotherCountdownCanStartRightAfterZero();
    void countdownAcrossMidnightEndsNormally();

private:
    // n must be 1 to 3. The list is built on each call, so it follows the form that init replaces
    // before every test.
    Timer *timer(int n) const { return QList<Timer *>{m_game->form.Timer1, m_game->form.Timer2, m_game->form.Timer3}.at(n - 1); }
    QRadioButton *option(int n) const
    {
        return QList<QRadioButton *>{m_game->form.Option1, m_game->form.Option2, m_game->form.Option3}.at(n - 1);
    }
    void pressA() { m_game->pressA(); }

    std::unique_ptr<ChallengeFixture> m_game;
    QStringList m_times;
};

void Countdown::init()
{
    m_game = std::make_unique<ChallengeFixture>();
    // Starting 400 ms into a second leaves 600 ms to the next one, the figure that the elapsed
    // times below begin with.
    m_game->clock.setTimeOfDay(12, 0, 0, 400);
    QVERIFY(m_game->show());
    // The test object outlives each fixture, so numbers from the previous test would otherwise
    // still be here.
    m_times.clear();
    // Connected after show, so only later changes count. The connection ends with Text1 when
    // cleanup destroys the form.
    connect(m_game->form.Text1, &QLineEdit::textChanged, this, [this](const QString &text) { m_times << text; });
}

void Countdown::cleanup()
{
    m_game.reset();
}

void Countdown::startWithNoLengthChosenDoesNothing()
{
    m_game->form.Command3->click();
    for (int n = 1; n <= 3; ++n) {
        QVERIFY(!timer(n)->isRunning());
        QVERIFY(!option(n)->isHidden());
    }
}

void Countdown::eachLengthCountsDownToZeroHidingTheOtherLengths_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("times");
    QTest::newRow("5秒鐘") << 1 << QStringList{"5", "4", "3", "2", "1", "0"};
    QTest::newRow("10秒鐘") << 2 << QStringList{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"};
    QTest::newRow("15秒鐘") << 3
                          << QStringList{"15", "14", "13", "12", "11", "10", "9", "8",
                                         "7", "6", "5", "4", "3", "2", "1", "0"};
}

void Countdown::eachLengthCountsDownToZeroHidingTheOtherLengths()
{
    QFETCH(int, chosen);
    QFETCH(QStringList, times);
    option(chosen)->click();
    m_game->form.Command3->click();
    QCOMPARE(timer(chosen)->interval(), 1000);
    QVERIFY(timer(chosen)->isRunning());
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(option(n)->isHidden(), n != chosen);
        if (n != chosen)
            QVERIFY(!timer(n)->isRunning());
    }
    QVERIFY(option(chosen)->isChecked());

    bool othersHiddenThroughout = true;
    // Only gathers a flag, because a failing QVERIFY in here would leave just the lambda and not
    // the test. It refers to locals, so it must not run after this function returns.
    m_game->clock.onSleep = [&] {
        for (int n = 1; n <= 3; ++n)
            othersHiddenThroughout &= option(n)->isHidden() == (n != chosen);
    };
    tick(timer(chosen));
    // For 5 seconds there are six texts: "5" stands 600 ms, "4" to "1" a full second each, and "0"
    // comes at 600 + 4 * 1000 = 4600 ms.
    QCOMPARE(m_times, times);
    QVERIFY(othersHiddenThroughout);
    // The first number stays only until the next whole second of the clock.
    QCOMPARE(m_game->clock.elapsedMs(), qint64(600 + (times.size() - 2) * 1000));
    for (int n = 1; n <= 3; ++n)
        QVERIFY(!option(n)->isHidden());
    QVERIFY(option(chosen)->isChecked());
    QVERIFY(!timer(chosen)->isRunning());
    QCOMPARE(timer(chosen)->interval(), 0);
    QCOMPARE(m_game->form.Text1->text(), QStringLiteral("0"));
}

void Countdown::oneClickGivesExactlyOneCountdown()
{
    m_game->form.Option1->click();
    m_game->form.Command3->click();
    // An unchanged id later shows that the second click did not stop the timer and start it anew.
    const int armed = m_game->form.Timer1->timerId();
    m_game->form.Command3->click(); // again while armed: no new phase, no second countdown
    QCOMPARE(m_game->form.Timer1->timerId(), armed);
    // While it runs: another click, and the timer falling due again.
    m_game->clock.after(1500, [this] {
        // Runs from inside the countdown's own wait, at 12:00:01.9 while "4" is showing. A second
        // countdown would add its numbers to m_times.
        m_game->form.Command3->click();
        tick(m_game->form.Timer1);
    });
    m_game->clock.after(2500, [this] { tick(m_game->form.Timer1); });
    tick(m_game->form.Timer1);
    QCOMPARE(m_times, (QStringList{"5", "4", "3", "2", "1", "0"}));
    QVERIFY(!m_game->form.Timer1->isRunning());
    QTimerEvent stale(armed); // a tick left over from before the stop
    // sendEvent delivers at once, so any reaction to the old id would show in m_times by the next
    // line.
    QCoreApplication::sendEvent(m_game->form.Timer1, &stale);
    QCOMPARE(m_times.size(), 6);
}

void Countdown::revivalsRunInsideACountdown()
{
    m_game->form.Option2->click();
    m_game->form.Command3->click();
    // The presses fall at 12:00:01.6, :03.4 and :03.9. They are queued before tick, since tick
    // does not return until the countdown is over.
    m_game->clock.after(1200, [this] { pressA(); });
    m_game->clock.after(3000, [this] { pressA(); });
    m_game->clock.after(3500, [this] { pressA(); }); // nested in the previous revival
    tick(m_game->form.Timer2);
    // All eleven numbers still appear, but over 10600 ms instead of the 9600 ms of an undisturbed
    // run: a revival may delay a number, not drop it.
    QCOMPARE(m_times, (QStringList{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    QCOMPARE(m_game->form.reviveCount(), qint16(3));
    QCOMPARE(m_game->form.Text2->text(), QStringLiteral("3"));
    // The nested pair ran from :03.4 to :05.2 and swallowed a whole second,
    // so "6" stood only until :06; from there on every number is on the second.
    QCOMPARE(m_game->clock.elapsedMs(), qint64(600 + 10 * 1000));
    pressA(); // after "0" presses still count
    QCOMPARE(m_game->form.reviveCount(), qint16(4));
}

void Countdown::countdownDueDuringARevivalRunsWholeInsideIt()
{
    m_game->form.Option1->click();
    m_game->form.Command3->click();
    QList<int> framesUpWhenCountdownEnded;
    // The frames have to be noted at the very moment "0" appears, because the revival goes on
    // afterwards and has hidden them all by the end.
    connect(m_game->form.Text1, &QLineEdit::textChanged, this, [&](const QString &text) {
        if (text == QLatin1String("0"))
            framesUpWhenCountdownEnded = TestHelpers::shownSlots(m_game->form);
    });
    m_game->clock.after(250, [this] { tick(m_game->form.Timer1); });
    pressA();
    QCOMPARE(m_times, (QStringList{"5", "4", "3", "2", "1", "0"}));
    // The revival was at its third frame and waited for the whole countdown.
    QCOMPARE(framesUpWhenCountdownEnded, (QList<int>{1, 2, 3}));
    QCOMPARE(m_game->form.reviveCount(), qint16(1));
    // The countdown starts 250 ms into the revival, at 12:00:00.65, so 350 ms remain to the whole
    // second, then four seconds follow. The third frame's wait is long overdue by then, which
    // leaves six waits of 101 ms.
    QCOMPARE(m_game->clock.elapsedMs(), qint64(250 + 350 + 4000 + 6 * 101));
    QVERIFY(TestHelpers::shownSlots(m_game->form).isEmpty());
}

void Countdown::anotherCountdownCanStartRightAfterZero()
{
    m_game->form.Option1->click();
    m_game->form.Command3->click();
    tick(m_game->form.Timer1);
    m_game->form.Option3->click();
    m_game->form.Command3->click();
    QVERIFY(m_game->form.Timer3->isRunning());
    QVERIFY(!m_game->form.Timer1->isRunning());
    QVERIFY(m_game->form.Option1->isHidden());
    QVERIFY(m_game->form.Option2->isHidden());
    // The click only arms the timer; the old "0" stays until the timer's tick writes "15".
    QCOMPARE(m_game->form.Text1->text(), QStringLiteral("0"));
    tick(m_game->form.Timer3);
    QCOMPARE(m_times.size(), 6 + 16);
    QCOMPARE(m_times.last(), QStringLiteral("0"));
}

void Countdown::countdownAcrossMidnightEndsNormally()
{
    // "5" stands for 500 ms, "4" and "3" take the last two seconds of the day, and "0" comes at
    // 00:00:02. A wait for a time of day beyond 86400 seconds would never end.
    m_game->clock.setTimeOfDay(23, 59, 57, 500);
    m_game->form.Option1->click();
    m_game->form.Command3->click();
    tick(m_game->form.Timer1);
    QCOMPARE(m_times, (QStringList{"5", "4", "3", "2", "1", "0"}));
    QCOMPARE(m_game->clock.elapsedMs(), qint64(500 + 4000));
    QCOMPARE(m_game->clock.secondsSinceMidnight(), 2.0);
}

QTEST_MAIN(Countdown)
#include "countdown.moc"
