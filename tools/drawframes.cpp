// Draws the nine revival pictures and writes them as JPEGs:
//   drawframes OUTPUT_DIR
// The figure is a white outline on pure green that turns about its feet,
// from lying flat with the head at the left (1) to standing (9).

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>

namespace {

constexpr int width = 160;
constexpr int height = 120;

struct Pose
{
    double body;     // degrees above the horizontal, head end rising
    double feetTilt; // extra turn of the feet bar
};

constexpr Pose poses[9] = {{0, 0}, {0, 14}, {15, 0}, {30, 0}, {45, 0}, {60, 0}, {75, 0}, {84, 0}, {90, 0}};

QFont captionFont(int pixels)
{
    QFont font(QStringLiteral("AR PL UMing TW"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

QPainterPath textPath(const QString &text, int pixels, QPointF baseline)
{
    QPainterPath path;
    path.addText(baseline, captionFont(pixels), text);
    return path;
}

QImage drawFrame(int frame)
{
    const Pose pose = poses[frame - 1];
    const double t = pose.body / 90.0;
    // The feet move a little as the figure rises so that it stays in the picture.
    const QPointF feet(126 - 30 * t, 64 + 40 * t);

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x00, 0xFF, 0x00));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // Figure coordinates: feet at the origin, head along the negative x axis.
    p.save();
    p.translate(feet);
    p.rotate(pose.body);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(-39, 0), 31, 11);              // body
    p.drawEllipse(QPointF(-82, 0), 12, 12);              // head
    QPolygonF triangle({QPointF(-24, -14), QPointF(-12, -14), QPointF(-18, -24)});
    p.drawPolygon(triangle);                             // beside the far end of the body
    p.save();
    p.rotate(pose.feetTilt);
    p.drawRoundedRect(QRectF(-4, -11, 8, 22), 4, 4);     // feet
    p.restore();

    p.restore();

    const double rad = qDegreesToRadians(pose.body);
    const QPointF head = feet + 82 * QPointF(-qCos(rad), -qSin(rad));
    if (frame == 8) {
        p.setPen(outline); // a stick arm hanging from the head to the left
        p.drawLine(head + QPointF(-9, 7), head + QPointF(-32, 24));
    }
    if (frame == 9) {
        p.setPen(QPen(QColor(0xFF, 0x00, 0x00), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const double dx : {-5.0, 5.0}) {
            const QPointF eye = head + QPointF(dx, -2);
            p.drawPolyline(QPolygonF({eye + QPointF(-3, 2), eye + QPointF(0, -2), eye + QPointF(3, 2)}));
        }
    }
    if (frame == 8) {
        const QPainterPath words = textPath(QStringLiteral("快成功嚕"), 24, QPointF(30, 78));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(words);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x00, 0x00, 0xFF));
        p.drawPath(words);
    }
    if (frame == 9) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x00, 0x00));
        p.drawPath(textPath(QStringLiteral("成功"), 28, QPointF(8, 72)));
    }
    return image;
}

}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawframes OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "drawframes: cannot create %s\n", argv[1]);
        return 1;
    }
    for (int n = 1; n <= 9; ++n) {
        const QString path = out.filePath(QStringLiteral("frame%1.jpg").arg(n));
        if (!drawFrame(n).save(path, "JPEG", 92)) {
            std::fprintf(stderr, "drawframes: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
