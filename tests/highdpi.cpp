// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"
#include "challenge/frameview.h"

#include <QPushButton>
#include <QtTest>

// Run with QT_SCALE_FACTOR set: the window scales as a whole and the frame
// slots show the pictures drawn at twice the size.
class HighDpi : public QObject
{
    Q_OBJECT

private slots:
    void windowScalesAsAWhole();
    void frameSlotsShowTheSharpPictures();
};

void HighDpi::windowScalesAsAWhole()
{
    const qreal scale = qApp->devicePixelRatio();
    QVERIFY2(scale > 1.0, "run with QT_SCALE_FACTOR above 1");
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(851, 733));
    QCOMPARE(form.Command1->geometry(), QRect(560, 544, 153, 97));
    QCOMPARE(form.frameView()->geometry(), QRect(128, 408, 160, 120));
    const QPixmap shot = form.grab();
    QCOMPARE(shot.size(), (QSizeF(851, 733) * scale).toSize());
    QCOMPARE(shot.devicePixelRatio(), scale);
}

void HighDpi::frameSlotsShowTheSharpPictures()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int n = 1; n <= 9; ++n) {
        const QPixmap picture = form.slot(n)->pixmap();
        QCOMPARE(picture.size(), QSize(320, 240));
        QCOMPARE(picture.devicePixelRatio(), 2.0);
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(160, 120));
    }
    if (qApp->devicePixelRatio() != 2.0)
        return;
    // At twice the size the screen shows the big picture pixel for pixel.
    form.slot(9)->show();
    const QImage shown = form.grab(form.frameView()->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = QImage(QStringLiteral(":/assets/frames/frame9@2x.jpg")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(320, 240));
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (shown.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(HighDpi)
#include "highdpi.moc"
