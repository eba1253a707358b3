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
// is one copy there.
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
    void paintEvent(QPaintEvent *event) override;

private:
    void slotChanged();
    void showInServer();

    QList<FrameSlot *> m_slots;
    FrameSlot *m_shown = nullptr;
    std::unique_ptr<ServerPictures> m_server;
    QList<FrameSlot *> m_inServer; // the slots whose pictures it holds, in order
};

#endif
