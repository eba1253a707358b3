// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "platform/rules/systemclock.h"
#include "waits/module1.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {

// Counts the events it receives, so a test can tell whether a wait pumped.
class Receiver : public QObject
{
public:
    int received = 0;
    std::function<void()> onEvent;

    // Only QEvent::User is counted. Everything else goes to the base class, so QObject's own
    // events keep working.
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // The count rises before the callback runs, because onEvent may itself wait and pump
        // further events before it returns.
        ++received;
        if (onEvent)
            onEvent();
        return true;
    }
    // The event must come from the heap, because the queue takes ownership of it. Posting only
    // queues it, so received stays unchanged until something dispatches events in the receiver's
    // thread.
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
};

}

class PumpingWaits : public QObject
{
    Q_OBJECT

private slots:
    void clockOverridesNestAndRestoreTheOneBefore();
    // A slot ending in _data is not a test itself: QtTest calls it to fill the table, then runs
    // the slot of the same name once for each row.
    void waitSecondsReturnsAtFirstReadingPastTheLimit_data();
    void waitSecondsReturnsAtFirstReadingPastTheLimit();
    void waitSecondsSleepsOnceToItsDeadline();
    void waitThatIsAlreadyOverPumpsOnlyIfItPumpsFirst_data();
    void waitThatIsAlreadyOverPumpsOnlyIfItPumpsFirst();
    void waitSecondsSurvivesTheTickCounterWrap();
    void waitWholeSecondsEndsAtTheNextWholeSecond_data();
    void waitWholeSecondsEndsAtTheNextWholeSecond();
    void eventArrivingDuringAWaitIsHandledBeforeItReturns();
    void waitOverrunByANestedHandlerReturnsAtOnce_data();
    void waitOverrunByANestedHandlerReturnsAtOnce();
    void systemClockSleepWakesForAnEventFromAnotherThread();
    void systemClockSleepDispatchesTimerTicks();
};

void PumpingWaits::waitSecondsReturnsAtFirstReadingPastTheLimit_data()
{
    QTest::addColumn<float>("seconds");
    QTest::addColumn<qint64>("returnsAtMs");
    // 0.1f is a little above one tenth, so 100 ms is not yet enough.
    QTest::newRow("0.1") << 0.1f << qint64(101);
    // 0.3f also lies just above its decimal value, so the reading at 300 ms is still short and 301
    // is the first to pass.
    QTest::newRow("0.3") << 0.3f << qint64(301);
    // A quarter has an exact float value, so the reading at 250 ms already ends the wait: reaching
    // the limit is enough.
    QTest::newRow("0.25 exact") << 0.25f << qint64(250);
    QTest::newRow("1.0") << 1.0f << qint64(1000);
    QTest::newRow("zero") << 0.0f << qint64(0);
    QTest::newRow("negative") << -1.0f << qint64(0);
}

void PumpingWaits::waitSecondsReturnsAtFirstReadingPastTheLimit()
{
    QFETCH(float, seconds);
    QFETCH(qint64, returnsAtMs);
    FakeClock clock;
    clock.setMaxStep(1); // a reading every millisecond
    Module1::WaitSeconds(seconds);
    QCOMPARE(clock.elapsedMs(), returnsAtMs);
}

// With no step limit set, a single sleep has to cover the whole wait. A deadline rounded down to
// 100 ms would fall short of 0.1f and need a second sleep.
void PumpingWaits::waitSecondsSleepsOnceToItsDeadline()
{
    FakeClock clock;
    Module1::WaitSeconds(0.1f);
    QCOMPARE(clock.elapsedMs(), qint64(101));
    QCOMPARE(clock.sleeps(), 1);
}

void PumpingWaits::waitThatIsAlreadyOverPumpsOnlyIfItPumpsFirst_data()
{
    QTest::addColumn<bool>("wholeSeconds");
    QTest::addColumn<int>("dispatched");
    QTest::newRow("WaitSeconds(0) pumps once") << false << 1;
    QTest::newRow("WaitWholeSeconds(0) looks at the clock first") << true << 0;
}

void PumpingWaits::waitThatIsAlreadyOverPumpsOnlyIfItPumpsFirst()
{
    QFETCH(bool, wholeSeconds);
    QFETCH(int, dispatched);
    FakeClock clock;
    Receiver receiver;
    receiver.post();
    if (wholeSeconds)
        Module1::WaitWholeSeconds(0);
    else
        Module1::WaitSeconds(0.0f);
    // The event was queued before the wait began, so the count shows whether the wait dispatched
    // anything, although no time passes in either row.
    QCOMPARE(receiver.received, dispatched);
    QCOMPARE(clock.sleeps(), 0);
    // Delivers the event if the wait left it queued. The total is 1 in both rows, so an event the
    // wait did not handle was still pending, not lost.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.received, 1);
}

void PumpingWaits::waitSecondsSurvivesTheTickCounterWrap()
{
    FakeClock clock;
    clock.setMaxStep(1);
    // The counter starts 41 ms before it wraps to 0, so a wait of 101 ms ends with it at 101 - 41
    // = 60. Comparing raw tick values instead of their difference would fail here.
    clock.setTickCount(0xFFFFFFFFu - 40);
    Module1::WaitSeconds(0.1f);
    QCOMPARE(clock.elapsedMs(), qint64(101));
    QCOMPARE(clock.tickCount(), quint32(60));
}

void PumpingWaits::waitWholeSecondsEndsAtTheNextWholeSecond_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QTime>("calledAt");
    QTest::addColumn<qint64>("returnsAfterMs");
    QTest::newRow(".9 of a second") << 1 << QTime(12, 0, 0, 900) << qint64(100);
    QTest::newRow(".0 of a second") << 1 << QTime(12, 0, 1, 0) << qint64(1000);
    // The part second already gone counts towards the first second: from 12:00:01.500, two seconds
    // end at 12:00:03.000, after 1500 ms.
    QTest::newRow("two seconds from .5") << 2 << QTime(12, 0, 1, 500) << qint64(1500);
    QTest::newRow("into midnight") << 1 << QTime(23, 59, 59, 400) << qint64(600);
    // Ends at 00:00:01.000, where the time of day is smaller than at the start, so a plain
    // comparison of the two times would not do.
    QTest::newRow("across midnight") << 2 << QTime(23, 59, 59, 0) << qint64(2000);
    QTest::newRow("zero") << 0 << QTime(12, 0, 0, 500) << qint64(0);
}

void PumpingWaits::waitWholeSecondsEndsAtTheNextWholeSecond()
{
    QFETCH(int, seconds);
    QFETCH(QTime, calledAt);
    QFETCH(qint64, returnsAfterMs);
    FakeClock clock;
    clock.setMaxStep(7); // readings that do not fall on the boundary itself
    clock.setTimeOfDay(calledAt.hour(), calledAt.minute(), calledAt.second(), calledAt.msec());
    Module1::WaitWholeSeconds(seconds);
    // Returns at the first reading at or after the boundary.
    QVERIFY2(clock.elapsedMs() >= returnsAfterMs && clock.elapsedMs() < returnsAfterMs + 7,
             qPrintable(QString::number(clock.elapsedMs())));

    // This clock takes over from the one above while both are in scope. Without a step limit it
    // can land on the boundary itself, so the time is compared exactly.
    FakeClock exact;
    exact.setTimeOfDay(calledAt.hour(), calledAt.minute(), calledAt.second(), calledAt.msec());
    Module1::WaitWholeSeconds(seconds);
    QCOMPARE(exact.elapsedMs(), returnsAfterMs);
}

void PumpingWaits::eventArrivingDuringAWaitIsHandledBeforeItReturns()
{
    FakeClock clock;
    Receiver receiver;
    bool waitReturned = false;
    qint64 handledAt = -1;
    // A failing QVERIFY leaves only this lambda. handledAt then stays -1, and the comparison after
    // the wait fails too.
    receiver.onEvent = [&] {
        QVERIFY(!waitReturned);
        handledAt = clock.elapsedMs();
    };
    clock.after(40, [&] { receiver.post(); });
    Module1::WaitSeconds(0.1f);
    waitReturned = true;
    QCOMPARE(receiver.received, 1);
    QCOMPARE(handledAt, qint64(40));
    QCOMPARE(clock.elapsedMs(), qint64(101));
}

void PumpingWaits::waitOverrunByANestedHandlerReturnsAtOnce_data()
{
    QTest::addColumn<bool>("wholeSeconds");
    QTest::addColumn<qint64>("nestedEndsAtMs");
    // The nested handler starts 10 ms in and waits 2 s of its own.
    QTest::newRow("WaitSeconds") << false << qint64(2010);
    QTest::newRow("WaitWholeSeconds") << true << qint64(2010);
}

void PumpingWaits::waitOverrunByANestedHandlerReturnsAtOnce()
{
    QFETCH(bool, wholeSeconds);
    QFETCH(qint64, nestedEndsAtMs);
    FakeClock clock;
    clock.setTimeOfDay(8, 0, 0, 300);
    Receiver receiver;
    // The outer wait is still on the stack while this one runs. By 2010 ms its own limit has
    // passed, at 101 ms or, from 8:00:00.300, at the 700 ms boundary, so it must return without
    // sleeping again.
    receiver.onEvent = [] { Module1::WaitSeconds(2.0f); };
    clock.after(10, [&] { receiver.post(); });
    if (wholeSeconds)
        Module1::WaitWholeSeconds(1);
    else
        Module1::WaitSeconds(0.1f);
    QCOMPARE(receiver.received, 1);
    QCOMPARE(clock.elapsedMs(), nestedEndsAtMs);
}

void PumpingWaits::clockOverridesNestAndRestoreTheOneBefore()
{
    // Taken before any override exists, to check that leaving both scopes brings back this very
    // object.
    Clock &system = Clock::current();
    {
        FakeClock outer;
        {
            FakeClock inner;
            QCOMPARE(&Clock::current(), &inner);
        }
        QCOMPARE(&Clock::current(), &outer);
    }
    QCOMPARE(&Clock::current(), &system);
}

void PumpingWaits::systemClockSleepWakesForAnEventFromAnotherThread()
{
    SystemClock clock;
    Receiver receiver;
    // QThread::create returns a thread that is not yet started and belongs to the caller. The
    // receiver lives in the test's thread, so its event is handled there and the plain int needs
    // no lock.
    std::unique_ptr<QThread> poster(QThread::create([&] { receiver.post(); }));
    poster->start();
    // With nothing to wake it this would sleep a minute and the test time out.
    while (receiver.received == 0)
        clock.sleepAndDispatch(60000);
    // A QThread must have finished before it is destroyed, and its function uses the local
    // receiver.
    poster->wait();
    QCOMPARE(receiver.received, 1);
}

void PumpingWaits::systemClockSleepDispatchesTimerTicks()
{
    SystemClock clock;
    int ticks = 0;
    QTimer::singleShot(0, [&] { ++ticks; });
    // Loops because a sleep may return after dispatching something other than this timer.
    while (ticks == 0)
        clock.sleepAndDispatch(60000);
    QCOMPARE(ticks, 1);
}

QTEST_GUILESS_MAIN(PumpingWaits)
#include "pumpingwaits.moc"
