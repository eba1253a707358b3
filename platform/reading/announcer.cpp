// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/reading/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A notification whose name is the latest message.
class AccessibleAnnouncer : public QAccessibleWidget
{
public:
    explicit AccessibleAnnouncer(Announcer *announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<Announcer *>(widget())->message();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *accessibleAnnouncer(const QString &className, QObject *object)
{
    if (className == QLatin1String("Announcer") && object && object->isWidgetType())
        return new AccessibleAnnouncer(static_cast<Announcer *>(object));
    return nullptr;
}

}

void Announcer::installAccessibility()
{
    QAccessible::installFactory(accessibleAnnouncer);
}

Announcer::Announcer(QWidget *parent)
    : QWidget(parent)
{
    // Never on screen: screen readers hear of it by the events below.
    hide();
}

void Announcer::announce(const QString &message)
{
    m_message = message;
    emit announced(message);
    if (!QAccessible::isActive())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(this, message);
    // Each message makes the one still being spoken out of date.
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
    QAccessible::updateAccessibility(&event);
#else
    // Older toolkits have no announcements: a notification that appears is
    // read out, its name and all.
    QAccessibleEvent event(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
#endif
}
