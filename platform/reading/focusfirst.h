// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_FOCUSFIRST_H
#define QUORVEL_FOCUSFIRST_H

#include <QObject>

class QEvent;
class QWidget;

// Lets a screen reader hear that a text box has the focus before the box
// tells it where its cursor and selection are. A box that gets the focus
// moves its cursor (and on Tab selects all) before the toolkit reports the
// focus; a screen reader that hears of the cursor first takes the box as
// focused already and, when the report comes, says nothing: no name, no
// role. While a screen reader listens, the box handles its focus one round
// of the event loop later, after the report.
class FocusFirst : public QObject
{
    Q_OBJECT

public:
    explicit FocusFirst(QWidget *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_box;
    QEvent *m_later = nullptr; // the focus event handed on for later
};

#endif
