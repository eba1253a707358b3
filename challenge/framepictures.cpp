// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/framepictures.h"

#include <QGuiApplication>
#include <QImageReader>

namespace FramePictures {

QString path(int n, bool sharp)
{
    return QStringLiteral(":/assets/frames/frame%1%2.jpg").arg(n).arg(sharp ? "@2x" : "");
}

QStringList paths()
{
    QStringList all;
    for (int n = 1; n <= Count; ++n)
        all << path(n, false) << path(n, true);
    return all;
}

QPixmap picture(int n)
{
    // The application's ratio is the highest of its screens, so one scaled screen is enough to
    // choose the doubled pictures.
    const bool sharp = qApp->devicePixelRatio() > 1.0;
    QPixmap picture(path(n, sharp));
    picture.setDevicePixelRatio(sharp ? 2.0 : 1.0);
    return picture;
}

QStringList undecodable(const QStringList &paths)
{
    QStringList failed;
    for (const QString &path : paths) {
        // Decodes the whole picture, as a look at its header alone would not prove it readable.
        QImageReader reader(path);
        if (reader.read().isNull())
            failed << QStringLiteral("%1 (%2)").arg(path, reader.errorString());
    }
    return failed;
}

}
