// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_FORM1_H
#define QUORVEL_FORM1_H

#include "challenge/frameslot.h"

#include <QWidget>

#include <array>

class Announcer;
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
    // A revival: this many pictures, each up for this long.
    static constexpr int FrameCount = 9;
    static constexpr float FrameSeconds = 0.1f;
    // What 開始 sets a countdown's timer to; its first tick starts the count.
    static constexpr int ArmingIntervalMs = 1000;

    explicit Form1(QWidget *parent = nullptr);

    qint16 reviveCount() const { return ReviveCount; }
    int runDepth() const { return m_runDepth; }
    // Frame slot I1 ... I9 by number, and I10 for the marker.
    FrameSlot *slot(int n) const { return m_slots.at(n - 1); }
    // What shows the frame slots on screen.
    FrameView *frameView() const { return m_frameView; }
    // What tells a screen reader of the count and the countdown.
    Announcer *announcer() const { return m_announcer; }
    // Of a countdown's numbers, these are spoken: its first and its last.
    static constexpr int SpokenLastSeconds = 3;

    void Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

    QLabel *Label1;   // the yellow banner
    QLabel *Label2;   // "the corpse below waits for you"
    QLabel *Label3;   // the red instruction: press A
    QLabel *Label4;   // caption of Text1
    QLabel *Label5;   // caption of Text2
    QLabel *Label6;   // "times" after Text2
    QLabel *Label7;   // the challenger's name
    QLabel *Label8;   // caption of Label7
    QLineEdit *Text1; // the countdown's seconds
    QLineEdit *Text2; // the revival count, in red
    QGroupBox *Frame1;          // the challenge lengths and their start button
    QRadioButton *Option1;      // 5 seconds
    QRadioButton *Option2;      // 10 seconds
    QRadioButton *Option3;      // 15 seconds
    QPushButton *Command1;      // ends the program
    QPushButton *Command2;      // hides the frames of a run in progress
    QPushButton *Command3;      // starts the chosen countdown
    FrameSlot *I10;             // the marker a finished run shows
    Timer *Timer1, *Timer2, *Timer3; // the 5, 10 and 15 second countdowns

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // One challenge length: its option, its timer, its seconds, and the
    // other two options, hidden while it counts down.
    struct Challenge
    {
        QRadioButton *Form1::*option;
        Timer *Form1::*timer;
        int seconds;
        QRadioButton *Form1::*others[2];
    };
    static const std::array<Challenge, 3> Challenges;

    void revive();
    void countDown(const Challenge &challenge);
    // The count in the window's own words: 你已經復活：N次了.
    QString countSpoken() const;

    qint16 ReviveCount = 0;
    int m_runDepth = 0;
    std::array<FrameSlot *, 10> m_slots{};
    FrameView *m_frameView = nullptr;
    Announcer *m_announcer = nullptr;
};

#endif
