// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "fakedispatcher.h"
#include "platform/timer.h"

#include <QCoreApplication>
#include <QtTest>

// When a timer's first tick comes after it is set again while it runs:
// a second click on a countdown's start button must not push it back.
class TimerPhase : public QObject
{
    Q_OBJECT

private slots:
    void firstTickAfterSettingARunningTimerAgain_data();
    void firstTickAfterSettingARunningTimerAgain();
};

void TimerPhase::firstTickAfterSettingARunningTimerAgain_data()
{
    QTest::addColumn<QList<int>>("setAgain"); // intervals set one after another at 600 ms
    QTest::addColumn<int>("firstTickAt");
    QTest::newRow("same interval keeps the phase") << QList<int>{1000} << 1000;
    QTest::newRow("same interval twice keeps the phase") << QList<int>{1000, 1000} << 1000;
    QTest::newRow("another interval starts afresh") << QList<int>{500} << 1100;
    QTest::newRow("stopped and set again starts afresh") << QList<int>{0, 1000} << 1600;
}

void TimerPhase::firstTickAfterSettingARunningTimerAgain()
{
    QFETCH(QList<int>, setAgain);
    QFETCH(int, firstTickAt);
    FakeClock clock;
    Timer timer;
    QList<qint64> ticks;
    connect(&timer, &Timer::tick, this, [&] { ticks << clock.elapsedMs(); });
    timer.setInterval(1000);
    for (int ms = 1; ms <= 2000 && ticks.isEmpty(); ++ms) {
        clock.advance(1);
        if (ms == 600) {
            for (int interval : setAgain)
                timer.setInterval(interval);
        }
        QCoreApplication::processEvents();
    }
    QVERIFY2(!ticks.isEmpty(), "the timer never ticked");
    QCOMPARE(ticks.first(), qint64(firstTickAt));
}

int main(int argc, char *argv[])
{
    QCoreApplication::setEventDispatcher(new FakeDispatcher);
    QCoreApplication app(argc, argv);
    TimerPhase test;
    return QTest::qExec(&test, argc, argv);
}

#include "timerphase.moc"
