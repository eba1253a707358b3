// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowing/windowmanager.h"

namespace WindowManager {

// Centres the whole frame, then steps in by its left and top margins to the client area.
QPoint centredClientPosition(QSize client, QMargins deviceFrame, qreal devicePixelRatio, QRect available)
{
    const QMargins frame = devicePixelRatio > 0 ? deviceFrame / devicePixelRatio : deviceFrame;
    const QSize outer = client.grownBy(frame);
    // Height 400 with margins 30 and 10, in 1000: 280 + 30 = 310.
    return {available.x() + (available.width() - outer.width()) / 2 + frame.left(),
            available.y() + (available.height() - outer.height()) / 2 + frame.top()};
}

}
