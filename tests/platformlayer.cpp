// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "platform/platform.h"
#include "platform/timer.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QTimerEvent>
#include <QtTest>

class PlatformLayer : public QObject
{
    Q_OBJECT

private slots:
    void timeOfDayTextIsTheLocalesClockWithoutZone_data();
    void timeOfDayTextIsTheLocalesClockWithoutZone();
    void mingFontResolvesToAFreeFaceWithEveryGlyph();
    void timerIntervalZeroMeansStopped();
    void timerKeepsItsPhaseWhenGivenTheSameInterval();
    void timerTickIsNotDeliveredAgainWhileItsHandlerRuns();
};

void PlatformLayer::timeOfDayTextIsTheLocalesClockWithoutZone_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("German") << "de_DE" << "13:05:09";
    QTest::newRow("British") << "en_GB" << "13:05:09";
    QTest::newRow("American") << "en_US" << "1:05:09 PM";
    QTest::newRow("Taiwanese") << "zh_TW" << "下午1:05:09";
    QTest::newRow("Japanese") << "ja_JP" << "13時05分09秒";
    QTest::newRow("zone first") << "zh_CN" << "13:05:09";
}

void PlatformLayer::timeOfDayTextIsTheLocalesClockWithoutZone()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    FakeClock clock;
    clock.setTimeOfDay(13, 5, 9, 750);
    QString text = Platform::timeOfDayText(QLocale(locale));
    text.replace(QChar(0x202F), u' '); // some locales put a narrow space before AM/PM
    QCOMPARE(text, expected);
}

void PlatformLayer::mingFontResolvesToAFreeFaceWithEveryGlyph()
{
    const QFont font = Platform::mingFont(18);
    QCOMPARE(font.pixelSize(), 24);
    QCOMPARE(Platform::mingFont(15.75).pixelSize(), 21);
    const QFontInfo info(font);
    QVERIFY2(info.family().startsWith(QLatin1String("AR PL UMing"))
                 || info.family().startsWith(QLatin1String("Noto")),
             qPrintable(info.family()));
    const QString captions = QStringLiteral("屍體要復活嚕^^~時間：挑戰選擇秒鐘開始你已經次了下面ㄉ等來喲↓"
                                            "請在鍵盤上按一定到才能再壹讓結束今日著選單現輸入姓名");
    const QFontMetrics metrics(font);
    for (const QChar c : captions)
        QVERIFY2(metrics.inFontUcs4(c.unicode()), qPrintable(QString(c)));
}

void PlatformLayer::timerIntervalZeroMeansStopped()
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

void PlatformLayer::timerKeepsItsPhaseWhenGivenTheSameInterval()
{
    Timer timer;
    timer.setInterval(1000);
    const int id = timer.timerId();
    timer.setInterval(1000);
    QCOMPARE(timer.timerId(), id);
    timer.setInterval(500);
    QVERIFY(timer.isRunning());
}

void PlatformLayer::timerTickIsNotDeliveredAgainWhileItsHandlerRuns()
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

QTEST_MAIN(PlatformLayer)
#include "platformlayer.moc"
