// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/reading/textbox.h"

#include <QAccessible>

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
#include <QAccessibleWidget>
#include <QFontMetrics>

namespace {

// What Qt's own line edit tells a screen reader, read from the box's
// public state, with the text runs mended.
class AccessibleTextBox : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface
{
public:
    explicit AccessibleTextBox(TextBox *box)
        : QAccessibleWidget(box, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // With several bases each interface lies at its own address inside the object, so the cast
        // must come before the pointer turns into void *.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        // The box's content is its value; the name and description still come from the widget.
        return t == QAccessible::Value ? box()->text() : QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value)
            box()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Read afresh on each query, so a box switched to read-only later is reported rightly.
        state.readOnly = box()->isReadOnly();
        state.editable = !state.readOnly;
        state.selectableText = true;
        return state;
    }

    // The whole text is one run with no attributes of its own.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int count = characterCount();
        // An offset equal to count is accepted: it is the cursor's place after the last character,
        // and the only valid one in an empty box.
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = count;
        return {};
    }

    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // The interface gives an end offset, the line edit wants a length: 2 to 5 becomes start 2,
        // length 3. A line edit has one selection, so only index 0 means anything.
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Without a selection selectionStart() is -1, so the offsets stay at 0 and 0 instead.
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }

    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive: 1 to 3 of "hello" gives "el".
        return box()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->text().size()); }
    // A line edit keeps its cursor in view, so moving the cursor there does the scrolling.
    void scrollToSubstring(int startIndex, int) override { box()->setCursorPosition(startIndex); }

    int offsetAtPoint(const QPoint &point) const override
    {
        // Screen readers give points in screen coordinates. The line edit answers with the nearest
        // cursor position even for a point outside it, hence the check against the box first.
        const QPoint local = box()->mapFromGlobal(point);
        return box()->rect().contains(local) ? box()->cursorPositionAt(local) : -1;
    }

    // On screen, from the cursor's place: the box shows one short line that
    // never scrolls, left-aligned.
    QRect characterRect(int offset) const override
    {
        const QString text = box()->text();
        if (offset < 0 || offset >= text.size())
            return {};
        const QFontMetrics metrics(box()->font());
        const QRect cursor = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int cursorX = metrics.horizontalAdvance(text.left(box()->cursorPosition()));
        // The cursor's x less the width of the text before it is where the text begins. With the
        // cursor at x 30 after 16 pixels of text, the text begins at 14; a character with 24
        // pixels before it then starts at 38.
        const int left = cursor.x() - cursorX + metrics.horizontalAdvance(text.left(offset));
        const QRect local(left, cursor.y(), metrics.horizontalAdvance(text.at(offset)), cursor.height());
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }

    void deleteText(int startOffset, int endOffset) override
    {
        // Setting the whole text also moves the cursor to the end, drops the selection and clears
        // the undo history; the two edits below do the same.
        box()->setText(box()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &text) override
    {
        box()->setText(box()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // Replacing 1 to 3 of "hello" with "a" takes out two characters and gives "halo".
        box()->setText(box()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    // The cast holds because the factory below makes this interface only for a TextBox.
    QLineEdit *box() const { return static_cast<QLineEdit *>(widget()); }
};

QAccessibleInterface *accessibleTextBox(const QString &className, QObject *object)
{
    // The name comes from the meta-object, so renaming the class means changing this string too.
    // Null for other classes lets the toolkit go on looking for an interface.
    if (className == QLatin1String("TextBox") && object && object->isWidgetType())
        return new AccessibleTextBox(static_cast<TextBox *>(object));
    return nullptr;
}

}
#endif

void TextBox::installAccessibility()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // From Qt 6.8 on this is compiled out and the toolkit's own line edit interface serves the
    // box.
    QAccessible::installFactory(accessibleTextBox);
#endif
}
