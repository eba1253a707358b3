// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_FORM2_H
#define QUORVEL_FORM2_H

#include <QMainWindow>

#include <memory>

class Form1;
class QAction;
class QLineEdit;
class QMenu;
class Timer;

// The menu window the program opens with: asks for the challenger's name
// and hands over to the challenge window, which it creates on first use.
class Form2 : public QMainWindow
{
    Q_OBJECT

public:
    explicit Form2(QWidget *parent = nullptr);
    ~Form2() override;

    // The challenge window, created by this first reference.
    Form1 *form1();
    bool hasForm1() const { return m_form1 != nullptr; }

    void s_Click();
    void T_Click();
    void ov_Click();
    void Timer1_Timer();

    QMenu *A;          // 選單, the one menu
    QAction *s;        // 開始: asks for the name, opens the challenge window
    QAction *T;        // 現在時間: reveals the clock
    QAction *ov;       // 結束: ends the program
    QLineEdit *Text1;  // the clock, hidden until revealed
    Timer *Timer1;     // ticks the clock every second

protected:
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::unique_ptr<Form1> m_form1;
};

#endif
