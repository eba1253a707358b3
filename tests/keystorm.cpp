// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"
#include "challengefixture.h"
#include "platform/rules/timer.h"
#include "testhelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTimerEvent>
#include <QtTest>

#include <memory>

namespace {

// Sees each key press before the window's own handler does (filters run
// last-installed first) and notes whether it will start a run.
class PressCounter : public QObject
{
public:
    explicit PressCounter(Form1 *form)
        : m_form(form)
    {
        form->windowHandle()->installEventFilter(this);
    }

    int presses = 0, runsStarted = 0;
    quintptr top = 0, lowest = ~quintptr(0);

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        int marker = 0;
        const auto here = reinterpret_cast<quintptr>(&marker);
        if (!top)
            top = here;
        lowest = std::min(lowest, here);
        ++presses;
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_A && m_form->runDepth() < Form1::MaxRunDepth)
            ++runsStarted;
        return false;
    }

private:
    Form1 *m_form;
};

}

class KeyStorm : public QObject
{
    Q_OBJECT

private slots:
    void stormOfPressesClicksAndTicks();
};

void KeyStorm::stormOfPressesClicksAndTicks()
{
    ChallengeFixture game;
    FakeClock &clock = game.clock;
    Form1 &form = game.form;
    clock.setTimeOfDay(23, 59, 50); // the countdowns cross midnight too
    QVERIFY(game.show());
    QWindow *window = form.windowHandle();
    PressCounter counter(&form);
    // How deep the runs really went, seen from inside them: every run waits
    // between its frames, so the deepest one is seen at its first wait.
    int deepest = 0;
    clock.onSleep = [&] { deepest = std::max(deepest, form.runDepth()); };
    QRandomGenerator random(20261221);
    // No Space, Enter or Tab: with the focus on the end button they would
    // rightly end the program in the middle of the storm.
    form.Text1->setFocus();
    const QList<Qt::Key> otherKeys = {Qt::Key_B, Qt::Key_Escape, Qt::Key_1, Qt::Key_Down, Qt::Key_Left,
                                      Qt::Key_F5, Qt::Key_Shift, Qt::Key_Z};
    const QList<QRadioButton *> options = {form.Option1, form.Option2, form.Option3};
    const QList<Timer *> timers = {form.Timer1, form.Timer2, form.Timer3};

    // Five key presses every millisecond for a second, posted to the queue,
    // mixed with clicks, option changes and countdown ticks.
    constexpr int totalPresses = 5000;
    int posted = 0, others = 0;
    for (int ms = 1; ms <= (totalPresses + 4) / 5; ++ms) {
        clock.after(ms, [&] {
            for (int i = 0; i < 5 && posted < totalPresses; ++i, ++posted) {
                const bool a = random.bounded(3) != 0;
                const Qt::Key key = a ? Qt::Key_A : otherKeys[random.bounded(otherKeys.size())];
                const auto modifiers = Qt::KeyboardModifiers(random.bounded(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
                QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, modifiers,
                                                                  a ? QStringLiteral("a") : QString(),
                                                                  random.bounded(2) == 1));
            }
            ++others;
            switch (random.bounded(4)) {
            case 0:
                QMetaObject::invokeMethod(form.Command2, &QPushButton::click, Qt::QueuedConnection);
                break;
            case 1:
                QMetaObject::invokeMethod(form.Command3, &QPushButton::click, Qt::QueuedConnection);
                break;
            case 2:
                QMetaObject::invokeMethod(options[random.bounded(3)], &QRadioButton::click, Qt::QueuedConnection);
                break;
            default:
                Timer *timer = timers[random.bounded(3)];
                if (timer->isRunning())
                    QCoreApplication::postEvent(timer, new QTimerEvent(timer->timerId()));
            }
        });
    }
    QTest::keyClick(window, Qt::Key_A);
    while (posted < totalPresses || counter.presses < totalPresses + 1)
        clock.sleepAndDispatch(10); // let the rest of the queue drain at top level
    for (Timer *timer : timers) { // any countdown still armed gets its tick
        if (timer->isRunning())
            TestHelpers::tick(timer);
    }

    qInfo("stormed %d key presses and %d clicks or ticks; %d runs started, deepest %d, stack %llu bytes",
          counter.presses, others, counter.runsStarted, deepest,
          static_cast<unsigned long long>(counter.top - counter.lowest));
    QCOMPARE(counter.presses, totalPresses + 1);
    // Held long enough, the runs nest up to the cap and not one further.
    QCOMPARE(deepest, Form1::MaxRunDepth);
    QCOMPARE(int(form.reviveCount()), counter.runsStarted);
    QCOMPARE(form.Text2->text(), QString::number(counter.runsStarted));
#ifdef Q_OS_WIN
    // A quarter of the stack the game is linked with, as 2 MiB is of Linux's 8.
    QVERIFY(counter.top - counter.lowest < QUORVEL_STACK_RESERVE / 4u);
#else
    QVERIFY(counter.top - counter.lowest < 2u * 1024 * 1024);
#endif
    QCOMPARE(form.runDepth(), 0);
    QVERIFY(TestHelpers::shownSlots(form).isEmpty());
    for (Timer *timer : timers)
        QVERIFY(!timer->isTicking());
}

QTEST_MAIN(KeyStorm)
#include "keystorm.moc"
