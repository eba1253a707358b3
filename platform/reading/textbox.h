// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_TEXTBOX_H
#define QUORVEL_TEXTBOX_H

#include <QLineEdit>

// A one-line text box that a screen reader reads whole. Qt before 6.8
// tells screen readers that each character of a line edit is a text run of
// no length; Orca 43 cuts what it reads by those runs and drops the last
// character ("1" for a count of 10). Its accessible text answers one run
// over the whole text instead. Elsewhere it is a plain QLineEdit.
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    // Lets text boxes reach screen readers so. Once, at start (Platform::prepareApplication).
    static void installAccessibility();

    using QLineEdit::QLineEdit;
};

#endif
