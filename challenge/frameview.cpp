// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/frameview.h"

#include "challenge/frameslot.h"
#include "platform/windowing/serverpictures.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// To a screen reader the frame area is one picture with one name.
QAccessibleInterface *accessibleFrameView(const QString &className, QObject *object)
{
    if (className == QLatin1String("FrameView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    return nullptr;
}

}

void FrameView::installAccessibility()
{
    QAccessible::installFactory(accessibleFrameView);
}

FrameView::FrameView(QWidget *parent)
    : QWidget(parent)
{
    // Every pixel is painted here, so Qt need not paint what lies behind.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("屍體"));
    // A window of its own, for the pictures kept in the X server to be
    // copied into. Only on X11: elsewhere a native child costs more, and on
    // Wayland the pictures bring a surface of their own.
    if (ServerPictures::needsNativeWindow()) {
        // This one alone: by default Qt makes the siblings of a native
        // widget native too.
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        setAttribute(Qt::WA_NativeWindow);
    }
}

FrameView::~FrameView() = default;

void FrameView::addSlot(FrameSlot *slot)
{
    m_slots.append(slot);
    connect(slot, &FrameSlot::visibilityChanged, this, &FrameView::slotChanged);
    slotChanged();
}

FrameSlot *FrameView::shownSlot() const
{
    const auto top = std::find_if(m_slots.crbegin(), m_slots.crend(), [](FrameSlot *s) { return !s->isHidden(); });
    return top == m_slots.crend() ? nullptr : *top;
}

void FrameView::slotChanged()
{
    FrameSlot *shown = shownSlot();
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (m_server) {
        if (devicePixelRatio() == m_serverRatio) {
            showInServer();
            return;
        }
        // Moved to a screen of another scale: painted until made again.
        dropServer();
    }
    // At once rather than through a posted request: one frame, one paint,
    // and no extra round of the event loop to wake for.
    repaint();
}

void FrameView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (testAttribute(Qt::WA_NativeWindow))
        makeServer();
}

void FrameView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The window's surface may go with it; made again when next painted.
    if (!testAttribute(Qt::WA_NativeWindow))
        dropServer();
}

void FrameView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_server)
        m_server->place();
}

void FrameView::makeServer()
{
    if (m_server || m_serverTried)
        return;
    m_serverTried = true;
    QList<QPixmap> pictures;
    for (FrameSlot *slot : std::as_const(m_slots)) {
        if (!slot->pixmap().isNull()) {
            pictures.append(slot->pixmap());
            m_inServer.append(slot);
        }
    }
    m_server = ServerPictures::create(this, pictures, palette().color(QPalette::Window));
    if (!m_server) {
        m_inServer.clear();
        return;
    }
    m_serverRatio = devicePixelRatio();
    // Qt paints no more into its own window: every pixel comes from the server.
    if (testAttribute(Qt::WA_NativeWindow))
        setAttribute(Qt::WA_PaintOnScreen);
    showInServer();
}

void FrameView::dropServer()
{
    if (!m_server)
        return;
    m_server.reset();
    m_inServer.clear();
    setAttribute(Qt::WA_PaintOnScreen, false);
    m_serverTried = false;
}

void FrameView::showInServer()
{
    m_server->show(int(m_inServer.indexOf(m_shown)));
}

QPaintEngine *FrameView::paintEngine() const
{
    return m_server && testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void FrameView::paintEvent(QPaintEvent *event)
{
    if (m_server && testAttribute(Qt::WA_PaintOnScreen)) {
        showInServer();
        return;
    }
    // Elsewhere the pictures lie over the window and are made once its
    // surface exists, which it does by the time it is painted.
    if (!testAttribute(Qt::WA_NativeWindow) && ServerPictures::available())
        makeServer();
    QPainter painter(this);
    if (m_server) {
        // The window's frame may have changed with it.
        m_server->place();
        // Beneath the pictures, only ever seen should they not be.
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    if (m_shown)
        painter.drawPixmap(0, 0, m_shown->pixmap());
    else
        painter.fillRect(event->rect(), palette().window());
}
