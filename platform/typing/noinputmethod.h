// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_NOINPUTMETHOD_H
#define QUORVEL_NOINPUTMETHOD_H

#include <QObject>

class QWidget;

// Keeps the input method (a Chinese one, say) away from a text box that
// shows what the program writes: keys typed there arrive as plain keys, so
// that the window's key preview still sees every A. A line edit tells the
// input method it takes text whatever its attributes say; this answers
// for it that it does not.
class NoInputMethod : public QObject
{
    Q_OBJECT

public:
    explicit NoInputMethod(QWidget *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_box;
};

#endif
