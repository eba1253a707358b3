// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form2.h"

#include "challenge/form1.h"
#include "platform/reading/unheard.h"
#include "platform/rules/application.h"
#include "platform/rules/clocktext.h"
#include "platform/rules/runtime.h"
#include "platform/rules/timer.h"
#include "platform/windowing/fixedsize.h"
#include "platform/windowing/stayscentred.h"
#include "platform/windowing/windowmanager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>

#include <optional>

using Platform::twips;

namespace {

// The name as the dialog's one-line field showed it: each line break a space.
QString asShownOnOneLine(QString text)
{
    // The range-for edits the by-value parameter, so the caller's string is untouched. Each break
    // becomes its own space and the length stays the same: "a\r\nb" comes back as a, two spaces,
    // b.
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

}

// CustomizeWindowHint switches off the default window decorations, so only the title and the close
// button named beside it are asked for.
Form2::Form2(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("請按選單"));
    setFont(Platform::mingFont(Platform::DialogFontPoints));

    A = menuBar()->addMenu(QStringLiteral("選單"));
    s = A->addAction(QStringLiteral("開始"));
    T = A->addAction(QStringLiteral("現在時間"));
    ov = A->addAction(QStringLiteral("結束"));
    A->setObjectName(QStringLiteral("A"));
    s->setObjectName(QStringLiteral("s"));
    T->setObjectName(QStringLiteral("T"));
    ov->setObjectName(QStringLiteral("ov"));

    auto *client = new QWidget(this);
    client->setFixedSize(twips(4860), twips(3090));
    setCentralWidget(client);
    // With this constraint the main window takes its layout's size hint, the menu bar plus the
    // fixed-size client, and follows it if the menu bar's height changes.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    new FixedSize(this);

    Text1 = new QLineEdit(client);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twips(3480), twips(2520), twips(1215), twips(375));
    Text1->setAccessibleName(QStringLiteral("現在時間"));
    Text1->hide();

    Timer1 = new Timer(this);
    Timer1->setInterval(1000);

    connect(s, &QAction::triggered, this, &Form2::s_Click);
    connect(T, &QAction::triggered, this, &Form2::T_Click);
    connect(ov, &QAction::triggered, this, &Form2::ov_Click);
    connect(Timer1, &Timer::tick, this, &Form2::Timer1_Timer);

    // The size is settled before the centring helper is attached.
    adjustSize();
    new StaysCentred(this);
}

// Defined here rather than in the header because destroying the unique_ptr needs the complete
// Form1, which the header only forward-declares.
Form2::~Form2() = default;

// The window gets no parent, so m_form1 alone owns it and it dies with this menu window. Callers
// borrow the pointer and must not delete it.
Form1 *Form2::form1()
{
    if (!m_form1)
        m_form1 = std::make_unique<Form1>();
    return m_form1.get();
}

// Blocks in the modal dialog. Cancelling does not stop the hand-over: the name is then empty, and
// the challenge window opens with a blank Label7. The challenge window is shown before this one
// hides, so the screen is not left without a window between the two.
void Form2::s_Click()
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("姓名"));
    dialog.setLabelText(QStringLiteral("請輸入姓名"));
    dialog.setTextValue(QStringLiteral("you are name"));
    dialog.setOkButtonText(QStringLiteral("確定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    const QString name = dialog.exec() == QDialog::Accepted ? asShownOnOneLine(dialog.textValue()) : QString();
    form1()->Label7->setText(name);
    form1()->show();
    hide();
}

void Form2::T_Click()
{
    // Shows whatever the last tick wrote; before the first tick the box is still empty.
    Text1->show();
}

void Form2::ov_Click()
{
    Platform::endProgram();
}

void Form2::Timer1_Timer()
{
    // Hidden, the clock would tell a screen reader of every second, for it
    // to drop: it keeps time all game long behind the challenge window.
    std::optional<Unheard> unheard;
    // isVisible is also false once the menu window itself is hidden, even if T_Click has revealed
    // the box. The guard is declared outside the if so that it lasts until after setText.
    if (!Text1->isVisible())
        unheard.emplace();
    Text1->setText(Platform::timeOfDayText());
}

bool Form2::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // The window stays where it was put: moves the desk offers are refused.
    return WindowManager::refusesNativeEvent(eventType, message, result)
        || QMainWindow::nativeEvent(eventType, message, result);
}

void Form2::closeEvent(QCloseEvent *event)
{
    event->accept();
    Platform::endProgram();
}
