// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_OPTIONGROUP_H
#define QUORVEL_OPTIONGROUP_H

#include <QList>
#include <QObject>

class QRadioButton;

// Option buttons as a group on the desktop the game was designed for: an
// arrow key moves to the next or previous option in the order they stand,
// around the ends, skipping hidden ones, and selects it. (Qt moves by
// geometry and only the focus.)
class OptionGroup : public QObject
{
    Q_OBJECT

public:
    OptionGroup(const QList<QRadioButton *> &options, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QRadioButton *> m_options;
};

#endif
