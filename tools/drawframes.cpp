// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the nine revival pictures, and the game's icon from the last of them:
//   drawframes FRAMES_DIR [ICONS_DIR]
// FRAMES_DIR gets frame1.jpg ... frame9.jpg (160 x 120) and the same at
// twice the size as frameN@2x.jpg; ICONS_DIR gets hicolor/<size>/apps/ icons.
// The figure is a white outline on pure green that turns about its feet,
// from lying flat with the head at the left (1) to standing (9).

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>

namespace {

constexpr int width = 160;
constexpr int height = 120;
const QColor green(0x00, 0xFF, 0x00);
const QColor red(0xFF, 0x00, 0x00);
const QString iconName = QStringLiteral("org.quorvel.Quorvel");

struct Pose
{
    double body;     // degrees above the horizontal, head end rising
    double feetTilt; // extra turn of the feet bar
};

constexpr Pose poses[9] = {{0, 0}, {0, 14}, {15, 0}, {30, 0}, {45, 0}, {60, 0}, {75, 0}, {84, 0}, {90, 0}};

// The feet move a little as the figure rises so that it stays in the picture.
QPointF feetOf(const Pose &pose)
{
    const double t = pose.body / 90.0;
    return {126 - 30 * t, 64 + 40 * t};
}

QPointF headOf(const Pose &pose)
{
    const double rad = qDegreesToRadians(pose.body);
    return feetOf(pose) + 82 * QPointF(-qCos(rad), -qSin(rad));
}

QPen outlinePen()
{
    return QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// In figure coordinates the feet are at the origin and the head lies along -x.
void drawFigure(QPainter &p, const Pose &pose)
{
    p.save();
    p.translate(feetOf(pose));
    p.rotate(pose.body);
    p.setPen(outlinePen());
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(-39, 0), 31, 11);                                            // body
    p.drawEllipse(QPointF(-82, 0), 12, 12);                                            // head
    p.drawPolygon(QPolygonF({QPointF(-24, -14), QPointF(-12, -14), QPointF(-18, -24)})); // triangle
    p.rotate(pose.feetTilt);
    p.drawRoundedRect(QRectF(-4, -11, 8, 22), 4, 4);                                   // feet
    p.restore();
}

void drawEyes(QPainter &p, const Pose &pose)
{
    p.setPen(QPen(red, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const double dx : {-5.0, 5.0}) {
        const QPointF eye = headOf(pose) + QPointF(dx, -2);
        p.drawPolyline(QPolygonF({eye + QPointF(-3, 2), eye + QPointF(0, -2), eye + QPointF(3, 2)}));
    }
}

QPainterPath textPath(const QString &text, int pixels, QPointF baseline)
{
    QFont font(QStringLiteral("AR PL UMing TW"));
    font.setPixelSize(pixels);
    font.setBold(true);
    QPainterPath path;
    path.addText(baseline, font, text);
    return path;
}

QImage drawFrame(int frame, int scale)
{
    const Pose &pose = poses[frame - 1];
    QImage image(width * scale, height * scale, QImage::Format_RGB32);
    image.fill(green);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    drawFigure(p, pose);
    if (frame == 8) {
        p.setPen(outlinePen()); // a stick arm hanging from the head to the left
        p.drawLine(headOf(pose) + QPointF(-9, 7), headOf(pose) + QPointF(-32, 24));
        const QPainterPath words = textPath(QStringLiteral("快成功嚕"), 24, QPointF(30, 78));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(words);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x00, 0x00, 0xFF));
        p.drawPath(words);
    }
    if (frame == 9) {
        drawEyes(p, pose);
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawPath(textPath(QStringLiteral("成功"), 28, QPointF(8, 72)));
    }
    return image;
}

// The icon is the standing figure of frame 9 on a rounded green tile; the
// tile covers x 40..160 and y 0..120 of the frame.
const QRectF iconArea(40, 0, 120, 120);

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / iconArea.width(), size / iconArea.height());
    p.translate(-iconArea.topLeft());
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawRoundedRect(iconArea.adjusted(4, 4, -4, -4), 20, 20);
    drawFigure(p, poses[8]);
    drawEyes(p, poses[8]);
    return image;
}

// The same standing figure written out; it is upright, so every shape
// stays axis-aligned and needs no transform in the file.
QByteArray iconSvg()
{
    const Pose &pose = poses[8];
    QTransform figure;
    figure.translate(feetOf(pose).x(), feetOf(pose).y());
    figure.rotate(pose.body);
    const QRectF body = figure.mapRect(QRectF(-70, -11, 62, 22));
    const QPointF head = figure.map(QPointF(-82, 0));
    const QPolygonF triangle = figure.map(QPolygonF({QPointF(-24, -14), QPointF(-12, -14), QPointF(-18, -24)}));
    const QRectF feet = figure.mapRect(QRectF(-4, -11, 8, 22));
    auto points = [](const QPolygonF &polygon) {
        QStringList list;
        for (const QPointF &pt : polygon)
            list << QStringLiteral("%1,%2").arg(pt.x()).arg(pt.y());
        return list.join(u' ');
    };
    QString eyes;
    for (const double dx : {-5.0, 5.0}) {
        const QPointF e = headOf(pose) + QPointF(dx, -2);
        eyes += QStringLiteral("    <polyline points=\"%1\"/>\n")
                    .arg(points({e + QPointF(-3, 2), e + QPointF(0, -2), e + QPointF(3, 2)}));
    }
    const QRectF tile = iconArea.adjusted(4, 4, -4, -4);
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"120\" viewBox=\"%1 %2 %3 %4\">\n"
               "  <rect x=\"%5\" y=\"%6\" width=\"%7\" height=\"%8\" rx=\"20\" fill=\"#00ff00\" stroke=\"none\"/>\n"
               "  <g fill=\"none\" stroke=\"#ffffff\" stroke-width=\"3\" stroke-linejoin=\"round\">\n"
               "    <ellipse cx=\"%9\" cy=\"%10\" rx=\"%11\" ry=\"%12\"/>\n"
               "    <circle cx=\"%13\" cy=\"%14\" r=\"12\"/>\n"
               "    <polygon points=\"%15\"/>\n"
               "    <rect x=\"%16\" y=\"%17\" width=\"%18\" height=\"%19\" rx=\"4\"/>\n"
               "  </g>\n"
               "  <g fill=\"none\" stroke=\"#ff0000\" stroke-width=\"2\" stroke-linejoin=\"round\" "
               "stroke-linecap=\"round\">\n%20  </g>\n"
               "</svg>\n")
        .arg(iconArea.x()).arg(iconArea.y()).arg(iconArea.width()).arg(iconArea.height())
        .arg(tile.x()).arg(tile.y()).arg(tile.width()).arg(tile.height())
        .arg(body.center().x()).arg(body.center().y()).arg(body.width() / 2).arg(body.height() / 2)
        .arg(head.x()).arg(head.y())
        .arg(points(triangle))
        .arg(feet.x()).arg(feet.y()).arg(feet.width()).arg(feet.height())
        .arg(eyes)
        .toUtf8();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool failed(const QString &path)
{
    std::fprintf(stderr, "drawframes: cannot write %s\n", qPrintable(path));
    return false;
}

bool writeFrames(const QDir &out)
{
    for (int n = 1; n <= 9; ++n) {
        for (const int scale : {1, 2}) {
            const QString name = scale == 1 ? QStringLiteral("frame%1.jpg") : QStringLiteral("frame%1@2x.jpg");
            const QString path = out.filePath(name.arg(n));
            if (!drawFrame(n, scale).save(path, "JPEG", 92))
                return failed(path);
        }
    }
    return true;
}

bool writeIcons(const QDir &out)
{
    for (const int size : {48, 64, 128, 256}) {
        const QString dir = out.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
        const QString path = dir + u'/' + iconName + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !drawIcon(size).save(path, "PNG"))
            return failed(path);
    }
    const QString dir = out.filePath(QStringLiteral("hicolor/scalable/apps"));
    const QString path = dir + u'/' + iconName + QStringLiteral(".svg");
    if (!QDir().mkpath(dir) || !writeFile(path, iconSvg()))
        return failed(path);
    return true;
}

}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: drawframes FRAMES_DIR [ICONS_DIR]\n");
        return 2;
    }
    const QDir frames(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(frames.path()) || !writeFrames(frames))
        return 1;
    if (argc == 3 && !writeIcons(QDir(QString::fromLocal8Bit(argv[2]))))
        return 1;
    return 0;
}
