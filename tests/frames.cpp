// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game.h"
#include "challenge/framepictures.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

// A picture that cannot be decoded is told at start, never left a blank area.
class Frames : public QObject
{
    Q_OBJECT

private slots:
    void everyBuiltInPictureDecodes();
    void anUndecodablePictureIsToldInChineseAndLogged_data();
    void anUndecodablePictureIsToldInChineseAndLogged();
};

void Frames::everyBuiltInPictureDecodes()
{
    // Also where the program runs without its decoder: the test runs as the game would.
    const QStringList paths = FramePictures::paths();
    // Each frame counts twice here, so a path missing from the list fails the test even if all the
    // others decode.
    QCOMPARE(paths.size(), 2 * FramePictures::Count);
    const QStringList failed = FramePictures::undecodable(paths);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
    // A null message means that nothing failed and the game may start.
    QVERIFY(!Game::undecodableFramesMessage(paths));
}

void Frames::anUndecodablePictureIsToldInChineseAndLogged_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("withTheGoodOnes");
    // Opens with the two bytes that begin a JPEG, so a check of the signature alone would let it
    // pass.
    QTest::newRow("not a picture") << QByteArray("\xff\xd8 this is no JPEG", 19) << false;
    QTest::newRow("an empty file") << QByteArray("") << false;
    QTest::newRow("no file") << QByteArray() << false;
    // Mixed with the built-in pictures, this row shows that good ones are neither counted nor
    // listed.
    QTest::newRow("one bad among the good") << QByteArray("GIF89a broken") << true;
}

void Frames::anUndecodablePictureIsToldInChineseAndLogged()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, withTheGoodOnes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bad = dir.filePath(QStringLiteral("frame5.jpg"));
    // Asks for null, not empty: a null array stands for a missing file, while an empty one must
    // still create a file of zero bytes.
    if (!content.isNull()) {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The write is buffered; file closes at the end of this block, so the bytes are on disk
        // before the decoder reads them.
        file.write(content);
    }
    QStringList paths = withTheGoodOnes ? FramePictures::paths() : QStringList();
    paths << bad;

    // Must be announced before the call that logs it. The test also fails if the message never
    // comes, so this line is what checks the logging.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("cannot decode the picture .*frame5\\.jpg")));
    // The box is only built, not shown, so the test can read its texts without anyone having to
    // close it.
    const std::unique_ptr<QMessageBox> message = Game::undecodableFramesMessage(paths);
    QVERIFY(message);
    QCOMPARE(message->icon(), QMessageBox::Critical);
    QCOMPARE(message->text(), QStringLiteral("遊戲的圖片無法顯示，遊戲無法開始。"));
    // The count is 1 in every row, also where the bad path follows all the good ones.
    QVERIFY2(message->informativeText().contains(QStringLiteral("有 1 張圖片無法解碼")),
             qPrintable(message->informativeText()));
    QVERIFY(message->informativeText().contains(QStringLiteral("請重新安裝")));
    // The details name the bad picture alone.
    QCOMPARE(message->detailedText().count(u'\n'), 0);
    // With no line break in the details there is a single entry, and it begins with the full path
    // of the bad file.
    QVERIFY(message->detailedText().startsWith(bad));
}

QTEST_MAIN(Frames)
#include "frames.moc"
