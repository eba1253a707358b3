// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FORM1_H
#define FORM1_H

#include "challenge/frameslot.h"

#include <QWidget>

#include <array>

class FrameView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Timer;

// The challenge window: every press of A plays the revival in the frame
// slots and counts it; the timers count a challenge down in Text1.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    static constexpr int KeyA = 65;
    static constexpr qint16 MaxReviveCount = 32767;
    // Presses that arrive while this many runs are already nested start no
    // run: held-down keys would otherwise grow the stack without end.
    static constexpr int MaxRunDepth = 256;

    explicit Form1(QWidget *parent = nullptr);

    qint16 reviveCount() const { return ReviveCount; }
    int runDepth() const { return m_runDepth; }
    // Frame slot I1 ... I9 by number, and I10 for the marker.
    FrameSlot *slot(int n) const { return m_slots.at(n - 1); }
    // What shows the frame slots on screen.
    FrameView *frameView() const { return m_frameView; }

    void Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
    QLineEdit *Text1, *Text2;
    QGroupBox *Frame1;
    QRadioButton *Option1, *Option2, *Option3;
    QPushButton *Command1, *Command2, *Command3;
    FrameSlot *I1, *I2, *I3, *I4, *I5, *I6, *I7, *I8, *I9, *I10;
    Timer *Timer1, *Timer2, *Timer3;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void revive();
    void countDown(Timer *timer, int length, QRadioButton *hidden1, QRadioButton *hidden2);

    qint16 ReviveCount = 0;
    int m_runDepth = 0;
    std::array<FrameSlot *, 10> m_slots{};
    FrameView *m_frameView = nullptr;
};

#endif
