// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_FRAMESLOT_H
#define QUORVEL_FRAMESLOT_H

#include <QObject>
#include <QPixmap>

// One image slot of the frame area: a fixed picture and a visibility that
// the program sets and reads. It draws nothing itself:
// the frame view shows the topmost visible slot, so that a frame changing
// shows or hides no widget.
class FrameSlot : public QObject
{
    Q_OBJECT

public:
    explicit FrameSlot(const QPixmap &picture, QObject *parent = nullptr);

    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void setVisible(bool visible);
    bool isHidden() const { return !m_visible; }

    const QPixmap &pixmap() const { return m_picture; }

signals:
    void visibilityChanged(bool visible);

private:
    QPixmap m_picture;
    bool m_visible = false;
};

#endif
