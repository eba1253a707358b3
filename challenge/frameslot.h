// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FRAMESLOT_H
#define FRAMESLOT_H

#include <QObject>
#include <QPixmap>
#include <QRect>

// One image slot of the frame area: a fixed picture, a place in the window
// and a visibility that the program sets and reads. It draws nothing itself:
// the frame view shows the topmost visible slot, so that a frame changing
// shows or hides no widget.
class FrameSlot : public QObject
{
    Q_OBJECT

public:
    FrameSlot(const QPixmap &picture, const QRect &geometry, QObject *parent = nullptr);

    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void setVisible(bool visible);
    bool isHidden() const { return !m_visible; }

    const QPixmap &pixmap() const { return m_picture; }
    QRect geometry() const { return m_geometry; }

signals:
    void visibilityChanged(bool visible);

private:
    QPixmap m_picture;
    QRect m_geometry;
    bool m_visible = false;
};

#endif
