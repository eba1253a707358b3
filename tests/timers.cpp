// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "fakedispatcher.h"
#include "platform/rules/timer.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <QtTest>

// The timers the countdowns and the clock run on: stopped by an interval
// of 0, never delivered on top of their own handler, and when a timer's
// first tick comes after it is set again while it runs (a second click on a
// countdown's start button must not push it back).
class Timers : public QObject
{
    Q_OBJECT

private slots:
    void timerIntervalZeroMeansStopped();
    void timerKeepsItsPhaseWhenGivenTheSameInterval();
    void timerTickIsNotDeliveredAgainWhileItsHandlerRuns();
    void firstTickAfterSettingARunningTimerAgain_data();
    void firstTickAfterSettingARunningTimerAgain();
};

void Timers::firstTickAfterSettingARunningTimerAgain_data()
{
    QTest::addColumn<QList<int>>("setAgain"); // intervals set one after another at 600 ms
    QTest::addColumn<int>("firstTickAt");
    QTest::newRow("same interval keeps the phase") << QList<int>{1000} << 1000;
    QTest::newRow("same interval twice keeps the phase") << QList<int>{1000, 1000} << 1000;
    QTest::newRow("another interval starts afresh") << QList<int>{500} << 1100;
    QTest::newRow("stopped and set again starts afresh") << QList<int>{0, 1000} << 1600;
}

void Timers::firstTickAfterSettingARunningTimerAgain()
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

void Timers::timerIntervalZeroMeansStopped()
{
    Timer timer;
    QVERIFY(!timer.isRunning());
    timer.setInterval(1000);
    QVERIFY(timer.isRunning());
    QCOMPARE(timer.interval(), 1000);
    timer.setInterval(0);
    QVERIFY(!timer.isRunning());
    QCOMPARE(timer.interval(), 0);
}

void Timers::timerKeepsItsPhaseWhenGivenTheSameInterval()
{
    Timer timer;
    timer.setInterval(1000);
    const int id = timer.timerId();
    timer.setInterval(1000);
    QCOMPARE(timer.timerId(), id);
    timer.setInterval(500);
    QVERIFY(timer.isRunning());
}

void Timers::timerTickIsNotDeliveredAgainWhileItsHandlerRuns()
{
    Timer timer;
    timer.setInterval(1000);
    int depth = 0, deepest = 0, ticks = 0;
    connect(&timer, &Timer::tick, this, [&] {
        ++ticks;
        deepest = qMax(deepest, ++depth);
        // What a dispatcher pumping inside this handler would deliver.
        QTimerEvent again(timer.timerId());
        QCoreApplication::sendEvent(&timer, &again);
        --depth;
    });
    QTimerEvent first(timer.timerId());
    QCoreApplication::sendEvent(&timer, &first);
    QCOMPARE(ticks, 1);
    QCOMPARE(deepest, 1);
    QCoreApplication::sendEvent(&timer, &first);
    QCOMPARE(ticks, 2);
}

int main(int argc, char *argv[])
{
    QCoreApplication::setEventDispatcher(new FakeDispatcher);
    QCoreApplication app(argc, argv);
    Timers test;
    return QTest::qExec(&test, argc, argv);
}

#include "timers.moc"
