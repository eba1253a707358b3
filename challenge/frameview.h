// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_FRAMEVIEW_H
#define QUORVEL_FRAMEVIEW_H

#include <QList>
#include <QWidget>

#include <memory>

class FrameSlot;
class ServerPictures;

// The frame area on screen: always shown, it paints the picture of the
// topmost visible slot, or the window's background when none is visible.
// A new frame is one small repaint; no widget is shown or hidden, so the
// toolkit neither asks the X server where the pointer is nor tells a
// screen reader that something appeared. On X11 the view is a window of
// its own and the pictures are kept in the X server, so that a new frame
// is one copy there; on Wayland they are buffers kept by the compositor,
// shown on a surface of their own over the view.
class FrameView : public QWidget
{
    Q_OBJECT

public:
    // Makes every frame view one picture to a screen reader. Once, at start.
    static void installAccessibility();

    explicit FrameView(QWidget *parent = nullptr);
    ~FrameView() override;

    // Slots added later lie above those added earlier.
    void addSlot(FrameSlot *slot);
    // The slot whose picture is on screen, or nullptr.
    FrameSlot *shownSlot() const;

    QPaintEngine *paintEngine() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void slotChanged();
    void makeServer();
    void dropServer();
    void showInServer();

    QList<FrameSlot *> m_slots;
    FrameSlot *m_shown = nullptr;
    std::unique_ptr<ServerPictures> m_server;
    QList<FrameSlot *> m_inServer; // the slots whose pictures it holds, in order
    qreal m_serverRatio = 1;
    bool m_serverTried = false; // once a making fails, the view paints
};

#endif
