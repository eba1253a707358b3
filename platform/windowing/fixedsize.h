// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_FIXEDSIZE_H
#define QUORVEL_FIXEDSIZE_H

#include <QObject>

class QWidget;

// Keeps a window of fixed size at that size. A Wayland compositor may ask
// for another size, and Qt 6.8 takes it over the window's own maximum;
// the window then asks for its own size back, once the request is over.
class FixedSize : public QObject
{
    Q_OBJECT

public:
    explicit FixedSize(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_pending = false;
};

#endif
