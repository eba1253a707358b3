// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"
#include "platform/rules/clock.h"
#include "platform/rules/systemclock.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QtTest>

#include <atomic>
#include <ctime>
#include <thread>

namespace {

double processCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

}

// One press of A on the real clocks, with nothing else to wake the waits:
// each tenth must end because the sleep itself wakes at its deadline, and
// the wait must sleep, not spin. Takes one real second.
class RealSleep : public QObject
{
    Q_OBJECT

private slots:
    void pressOfAEndsInRealTimeAndSleepsMeanwhile();
};

void RealSleep::pressOfAEndsInRealTimeAndSleepsMeanwhile()
{
    QVERIFY(dynamic_cast<SystemClock *>(&Clock::current()));
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();

    // Should a sleep never end by itself, this keeps the run moving, late,
    // so that the test fails on the time rather than hanging.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    std::atomic<bool> done = false;
    std::thread rescue([&] {
        const auto start = std::chrono::steady_clock::now();
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1500))
                dispatcher->wakeUp();
        }
    });

    QElapsedTimer wall;
    const double cpuBefore = processCpuMs();
    wall.start();
    QTest::keyClick(form.windowHandle(), Qt::Key_A);
    const qint64 wallMs = wall.elapsed();
    const double cpuMs = processCpuMs() - cpuBefore;
    done = true;
    rescue.join();

    qInfo("one press of A: %lld ms of wall time, %.1f ms of CPU time", wallMs, cpuMs);
    QCOMPARE(form.Text2->text(), QStringLiteral("1"));
    // The counter is read in whole milliseconds, so nine waits of 101 readings
    // may take a little under 909 ms of wall time.
    QVERIFY2(wallMs >= 900, qPrintable(QStringLiteral("the run ended after %1 ms, before nine tenths").arg(wallMs)));
    QVERIFY2(wallMs < 1500, qPrintable(QStringLiteral("the run took %1 ms: a wait did not wake at its deadline")
                                           .arg(wallMs)));
    QVERIFY2(cpuMs < wallMs / 10.0, qPrintable(QStringLiteral("%1 ms of CPU in %2 ms: the waits spin instead of sleeping")
                                                   .arg(cpuMs).arg(wallMs)));
}

QTEST_MAIN(RealSleep)
#include "realsleep.moc"
