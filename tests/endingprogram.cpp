// SPDX-License-Identifier: GPL-3.0-or-later
#include <QProcess>
#include <QtTest>

// Ending the program takes the process with it, so each way of ending runs
// in a child and is judged by what it printed and how it exited.
class EndingProgram : public QObject
{
    Q_OBJECT

private slots:
    void endsAtOnceWithStatusZero_data();
    void endsAtOnceWithStatusZero();
};

void EndingProgram::endsAtOnceWithStatusZero_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("menu 結束") << "menu-end";
    QTest::newRow("menu window's close box") << "menu-close";
    QTest::newRow("end button clicked") << "end-click";
    QTest::newRow("Enter on the focused end button") << "end-enter";
    QTest::newRow("Space on the focused end button") << "end-space";
    QTest::newRow("challenge window's close box") << "challenge-close";
    QTest::newRow("end button inside nested runs") << "end-inside-nested-runs";
}

void EndingProgram::endsAtOnceWithStatusZero()
{
    QFETCH(QString, scenario);
    QProcess driver;
    driver.setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_WIN
    // The driver is built beside this test: a build copied to a Windows
    // machine keeps the two together, not the path they were built at.
    driver.start(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                     + QFileInfo(QStringLiteral(ENDDRIVER)).fileName(),
                 {scenario});
#else
    driver.start(QStringLiteral(ENDDRIVER), {scenario});
#endif
    QVERIFY(driver.waitForFinished(60000));
    QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
#ifdef Q_OS_WIN
    // There C's stdout is in text mode, as any program's is, and ends its
    // lines as Windows does.
    QCOMPARE(QString::fromUtf8(driver.readAllStandardOutput()), QStringLiteral("ending\r\n"));
#else
    QCOMPARE(QString::fromUtf8(driver.readAllStandardOutput()), QStringLiteral("ending\n"));
#endif
    QCOMPARE(driver.exitCode(), 0);
}

QTEST_GUILESS_MAIN(EndingProgram)
#include "endingprogram.moc"
