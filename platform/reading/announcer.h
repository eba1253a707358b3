// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_ANNOUNCER_H
#define QUORVEL_ANNOUNCER_H

#include <QString>
#include <QWidget>

// Tells a screen reader something the program wrote that no keystroke of
// the player's caused, whatever has the focus: a screen reader stays silent
// about text that changes under it. Each message replaces the one before.
// It stays hidden, so it takes no room and draws nothing; nothing is sent
// while no assistive technology listens.
class Announcer : public QWidget
{
    Q_OBJECT

public:
    // Lets announcers reach screen readers. Once, at start (Platform::prepareApplication).
    static void installAccessibility();

    explicit Announcer(QWidget *parent);

    void announce(const QString &message);
    QString message() const { return m_message; }

signals:
    // Every message, listened to or not.
    void announced(const QString &message);

private:
    QString m_message;
};

#endif
