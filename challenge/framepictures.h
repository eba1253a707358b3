// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_FRAMEPICTURES_H
#define QUORVEL_FRAMEPICTURES_H

#include <QPixmap>
#include <QStringList>

// The nine revival pictures built into the program, each at 160 x 120 and
// at twice that for screens that scale up.
namespace FramePictures {

constexpr int Count = 9;

// Where picture n (1 ... 9) is, at the plain or the doubled size.
QString path(int n, bool sharp);
// Every picture at both sizes.
QStringList paths();
// Picture n for the screen: doubled where the screen scales up, its
// logical size 160 x 120 either way.
QPixmap picture(int n);

// Those of the given pictures that cannot be decoded (no decoder for JPEG
// beside the program, say), each with why.
QStringList undecodable(const QStringList &paths);

}

#endif
