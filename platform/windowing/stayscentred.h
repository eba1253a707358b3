// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_STAYSCENTRED_H
#define QUORVEL_STAYSCENTRED_H

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QTimer>

class QWidget;

// Keeps a window centred, frame and all, in the part of its screen that
// panels leave free, and lets the player close it but not move or resize
// it, as far as the window manager lets a program ask (X11 and Windows;
// elsewhere only the first placement is the program's). Before the window is first shown
// it asks the window manager for close alone and for the size of its
// frame; a window manager that tells the frame only once the window is up,
// or tells another one then (Windows' compositor), gets the window centred
// again as soon as it does. One that moves the
// window all the same sees it go back when the move is over.
class StaysCentred : public QObject
{
    Q_OBJECT

public:
    // How often, and for how long, to look for the frame once shown.
    static constexpr int FrameLookMs = 10;
    static constexpr int FrameLooks = 100;
    // A move is over once no other has come for this long.
    static constexpr int MoveOverMs = 300;

    explicit StaysCentred(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the client area goes for the frame known so far.
    QPoint centredClientPosition() const;
    void lookForFrame();
    void moveBack();

    QWidget *m_window;
    QMargins m_frame; // in device pixels; empty while unknown
    bool m_shown = false;
    int m_looks = 0;
    QTimer m_frameLook;
    QTimer m_moveOver;
};

#endif
