// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"

#include "challenge/framepictures.h"
#include "challenge/frameslot.h"
#include "challenge/frameview.h"
#include "platform/reading/announcer.h"
#include "platform/reading/focusfirst.h"
#include "platform/reading/textbox.h"
#include "platform/rules/application.h"
#include "platform/rules/runtime.h"
#include "platform/rules/timer.h"
#include "platform/typing/keycode.h"
#include "platform/typing/noinputmethod.h"
#include "platform/typing/optiongroup.h"
#include "waits/module1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

using Platform::twips;

namespace {

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QFont &font,
                  int left, int top, int width, int height)
{
    auto *label = named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    place(label, left, top, width, height);
    return label;
}

QLineEdit *makeTextBox(QWidget *parent, const char *name, const QFont &font, int left, int top, int width, int height)
{
    auto *box = named(new TextBox(parent), name);
    box->setFont(font);
    place(box, left, top, width, height);
    return box;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text, int left, int top, int width, int height)
{
    auto *button = named(new QPushButton(text, parent), name);
    // Outside a dialog Qt presses a focused button only with Space.
    button->setAutoDefault(true);
    place(button, left, top, width, height);
    return button;
}

QRadioButton *makeOption(QWidget *parent, const char *name, const QString &text, int left, int top, int width, int height)
{
    auto *option = named(new QRadioButton(text, parent), name);
    place(option, left, top, width, height);
    return option;
}


void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

}

Form1::Form1(QWidget *parent)
    : QWidget(parent)
{
    ReviveCount = 0;

    setWindowTitle(QStringLiteral("Quorvel"));
    setFont(Platform::mingFont(Platform::DialogFontPoints));
    resize(twips(12765), twips(10995));

    const QFont banner = Platform::mingFont(72, true);
    const QFont size18 = Platform::mingFont(18);
    const QFont size1575 = Platform::mingFont(15.75);

    Label1 = makeLabel(this, "Label1", QStringLiteral("屍體要復活嚕^^~"), banner, 360, 240, 11535, 1815);
    setColour(Label1, QPalette::Window, QColor(0xFF, 0xFF, 0x00));
    // Dark on the fixed yellow whatever the desktop's theme: a dark theme's
    // white text would all but vanish there.
    setColour(Label1, QPalette::WindowText, QColor(0x00, 0x00, 0x00));
    Label4 = makeLabel(this, "Label4", QStringLiteral("時間："), size18, 360, 2880, 1215, 375);
    Text1 = makeTextBox(this, "Text1", size18, 1680, 2760, 975, 495);

    Frame1 = named(new QGroupBox(QStringLiteral("挑戰時間選擇"), this), "Frame1");
    place(Frame1, 3960, 2160, 3015, 2175);
    Option1 = makeOption(Frame1, "Option1", QStringLiteral("5秒鐘"), 240, 360, 1455, 255);
    Option2 = makeOption(Frame1, "Option2", QStringLiteral("10秒鐘"), 240, 720, 975, 255);
    Option3 = makeOption(Frame1, "Option3", QStringLiteral("15秒鐘"), 240, 1080, 975, 255);
    Command3 = makeButton(Frame1, "Command3", QStringLiteral("開始"), 1680, 1200, 975, 615);

    Label5 = makeLabel(this, "Label5", QStringLiteral("你已經復活："), size1575, 5520, 4800, 1935, 375);
    Text2 = makeTextBox(this, "Text2", size1575, 7560, 4680, 1455, 615);
    setColour(Text2, QPalette::Text, QColor(0xFF, 0x00, 0x00));
    // The fixed red on the white of a text box, as it was drawn for, also
    // under a dark theme.
    setColour(Text2, QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    Label6 = makeLabel(this, "Label6", QStringLiteral("次了"), size1575, 9240, 4800, 855, 375);
    Label2 = makeLabel(this, "Label2", QStringLiteral("下面ㄉ屍體等你來復活喲^^↓"), Platform::mingFont(14.25, true),
                       1080, 4920, 4095, 375);
    Label3 = makeLabel(this, "Label3",
                       QStringLiteral("請在鍵盤上按A  PS:一定要等到復活才能再按喲!!!!!!!!!!!!!!!!!!!!!!!!!!"),
                       Platform::mingFont(11.25), 1320, 5400, 3375, 495);
    Label3->setAutoFillBackground(false);
    setColour(Label3, QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    // What a screen reader tells of the window, beside its title.
    setAccessibleDescription(Label3->text());

    // One view shows the nine slots; slots added later lie above, so I9 is on top.
    m_frameView = named(new FrameView(this), "frameView");
    place(m_frameView, 1920, 6120, 2400, 1800);
    static const char *const slotNames[] = {"I1", "I2", "I3", "I4", "I5", "I6", "I7", "I8", "I9", "I10"};
    for (int n = 0; n < FrameCount; ++n) {
        m_slots[n] = named(new FrameSlot(FramePictures::picture(n + 1), this), slotNames[n]);
        m_frameView->addSlot(m_slots[n]);
    }
    // The marker shows nothing: only its visibility counts.
    I10 = m_slots[9] = named(new FrameSlot(QPixmap(), this), slotNames[9]);

    Command2 = makeButton(this, "Command2", QStringLiteral("在壹次讓Quorvel^^"), 8280, 6360, 2655, 1455);
    Command1 = makeButton(this, "Command1", QStringLiteral("結束"), 8400, 8160, 2295, 1455);
    Label8 = makeLabel(this, "Label8", QStringLiteral("今日挑戰著："), Platform::mingFont(20.25), 480, 9720, 2535, 495);
    Label7 = makeLabel(this, "Label7", QString(), size1575, 3240, 9720, 1335, 495);

    // The boxes show what the program writes: no input method composes there.
    new NoInputMethod(Text1);
    new NoInputMethod(Text2);
    new FocusFirst(Text1);
    new FocusFirst(Text2);
    new OptionGroup({Option1, Option2, Option3}, this);

    // What a screen reader calls the two boxes.
    Text1->setAccessibleName(QStringLiteral("時間"));
    Text2->setAccessibleName(QStringLiteral("你已經復活"));
    m_announcer = named(new Announcer(this), "announcer");

    Timer1 = named(new Timer(this), "Timer1");
    Timer2 = named(new Timer(this), "Timer2");
    Timer3 = named(new Timer(this), "Timer3");

    const QList<QWidget *> chain = {Command1, Command2, Text1, Option1, Option2, Option3, Command3, Text2};
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    Command1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Timer1, &Timer::tick, this, &Form1::Timer1_Timer);
    connect(Timer2, &Timer::tick, this, &Form1::Timer2_Timer);
    connect(Timer3, &Timer::tick, this, &Form1::Timer3_Timer);
}

void Form1::showEvent(QShowEvent *event)
{
    // Key preview: the window's own handle sees each key press once, before
    // the focused control does. Installing twice keeps one filter.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
    QWidget::showEvent(event);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == windowHandle()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A focused text box takes its letter before the handler runs: the
        // run pumps events, and letters typed meanwhile would otherwise reach
        // the box ahead of this one. Buttons still get their key afterwards.
        if (auto *box = qobject_cast<QLineEdit *>(focusWidget())) {
            QCoreApplication::sendEvent(box, key);
            Form_KeyDown(Platform::keyCode(*key), key->modifiers());
            return true;
        }
        Form_KeyDown(Platform::keyCode(*key), key->modifiers());
    }
    return false;
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The menu window is hidden for good, so nothing would be left to show.
    event->accept();
    Platform::endProgram();
}

void Form1::Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    Q_UNUSED(shift);
    if (keyCode == KeyA && m_runDepth < MaxRunDepth) {
        ++m_runDepth;
        revive();
        --m_runDepth;
    }
    if (!I10->isHidden()) {
        for (FrameSlot *slot : m_slots)
            slot->hide();
    }
}

void Form1::revive()
{
    for (int n = 0; n < FrameCount; ++n) {
        m_slots[n]->show();
        Module1::WaitSeconds(FrameSeconds);
    }
    I10->show();
    if (ReviveCount < MaxReviveCount)
        ++ReviveCount;
    Text2->setText(QString::number(ReviveCount));
    // To the screen on its own now: the frame area is cleared right after,
    // and flushed together the two would reach the X server as one drawing
    // spanning both.
    Text2->repaint();
    m_announcer->announce(countSpoken());
}

QString Form1::countSpoken() const
{
    return Label5->text() + Text2->text() + Label6->text();
}

void Form1::Command1_Click()
{
    Platform::endProgram();
}

void Form1::Command2_Click()
{
    for (int n = 0; n < FrameCount; ++n)
        m_slots[n]->hide();
}

const std::array<Form1::Challenge, 3> Form1::Challenges = {{
    {&Form1::Option1, &Form1::Timer1, 5, {&Form1::Option2, &Form1::Option3}},
    {&Form1::Option2, &Form1::Timer2, 10, {&Form1::Option1, &Form1::Option3}},
    {&Form1::Option3, &Form1::Timer3, 15, {&Form1::Option2, &Form1::Option1}},
}};

void Form1::Command3_Click()
{
    for (const Challenge &challenge : Challenges) {
        if ((this->*challenge.option)->isChecked()) {
            (this->*challenge.timer)->setInterval(ArmingIntervalMs);
            for (QRadioButton *Form1::*other : challenge.others)
                (this->*other)->hide();
        }
    }
}

void Form1::Timer1_Timer()
{
    countDown(Challenges[0]);
}

void Form1::Timer2_Timer()
{
    countDown(Challenges[1]);
}

void Form1::Timer3_Timer()
{
    countDown(Challenges[2]);
}

void Form1::countDown(const Challenge &challenge)
{
    for (int n = challenge.seconds; n >= 1; --n) {
        Text1->setText(QString::number(n));
        if (n == challenge.seconds || n <= SpokenLastSeconds)
            m_announcer->announce(Text1->text());
        Module1::WaitWholeSeconds(1);
    }
    Text1->setText(QStringLiteral("0"));
    m_announcer->announce(QStringLiteral("時間到。") + countSpoken());
    for (QRadioButton *Form1::*other : challenge.others)
        (this->*other)->show();
    (this->*challenge.timer)->setInterval(0);
}
