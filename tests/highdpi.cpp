// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"
#include "challenge/frameview.h"

#include <QPushButton>
#include <QtTest>

#include <cmath>

// Run with QT_SCALE_FACTOR set: the window scales as a whole and the frame
// slots show the pictures drawn at twice the size.
class HighDpi : public QObject
{
    Q_OBJECT

private slots:
    void windowScalesAsAWhole();
    void frameSlotsShowTheSharpPictures();
    void frameAreaDrawsEachPictureAtItsOwnSize();
};

namespace {

// The box around what is not the pictures' green background, in the
// image's own pixels; JPEG leaves the green a little off pure.
QRect figureBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 64 || c.green() < 192 || c.blue() > 64)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

}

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

void HighDpi::frameAreaDrawsEachPictureAtItsOwnSize()
{
    // Where Qt paints the frames itself (offscreen here, as on Wayland), a
    // picture covers the frame area at its own pixel ratio whatever the
    // screen's: at a fractional scale a picture sized by the screen's ratio
    // lands too big or too small, and only its pixels on screen tell.
    const qreal scale = qApp->devicePixelRatio();
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int n = 1; n <= 9; ++n) {
        form.slot(n)->show();
        const QPixmap picture = form.slot(n)->pixmap();
        const QImage shown = form.grab(form.frameView()->geometry()).toImage();
        QCOMPARE(shown.size(), (QSizeF(160, 120) * scale).toSize());
        // The figure's box in the picture, taken to the screen's pixels.
        const QRectF ownBox = figureBounds(picture.toImage()).toRectF();
        const qreal toScreen = scale / picture.devicePixelRatio();
        const QRectF expected(ownBox.topLeft() * toScreen, ownBox.size() * toScreen);
        const QRect box = figureBounds(shown);
        QVERIFY2(!box.isEmpty(), qPrintable(QStringLiteral("frame %1 shows no figure").arg(n)));
        // Within two screen pixels at each edge, for the smoothing of the scale.
        const QString where = QStringLiteral("frame %1: the figure at %2,%3 %4x%5 on screen, %6,%7 %8x%9 expected")
                                  .arg(n).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                                  .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height());
        QVERIFY2(std::abs(box.left() - expected.left()) <= 2 && std::abs(box.top() - expected.top()) <= 2
                     && std::abs(box.right() + 1 - expected.right()) <= 2
                     && std::abs(box.bottom() + 1 - expected.bottom()) <= 2,
                 qPrintable(where));
    }
}

QTEST_MAIN(HighDpi)
#include "highdpi.moc"
