// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"
#include "challenge/frameview.h"
#include "fakeclock.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Frames 1 ... 9 and the marker 10 that are shown, by number.
QList<int> shownSlots(const Form1 &form)
{
    QList<int> shown;
    for (int n = 1; n <= 10; ++n) {
        if (!form.slot(n)->isHidden())
            shown << n;
    }
    return shown;
}

}

class Revival : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneRunShowsTheNineFramesATenthApartThenEmpties();
    void pressDuringARunPlaysAWholeRunInsideIt();
    void hideButtonDuringARunEmptiesTheAreaAndTheRunGoesOn_data();
    void hideButtonDuringARunEmptiesTheAreaAndTheRunGoesOn();
    void hideButtonAtRestChangesNothing();
    void aStartsARunWhateverTheShiftState_data();
    void aStartsARunWhateverTheShiftState();
    void otherKeysDoNothing_data();
    void otherKeysDoNothing();
    void countStopsAtItsLargestValue();
    void heldKeyNestsNoDeeperThanTheCap();
    void pressCountsOnceAfterTheWindowIsShownAgain();

private:
    void pressA(Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QWindow *window() const { return m_form->windowHandle(); }

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<Form1> m_form;
};

void Revival::init()
{
    m_clock = std::make_unique<FakeClock>();
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void Revival::cleanup()
{
    m_form.reset();
    m_clock.reset();
}

void Revival::pressA(Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window(), Qt::Key_A, modifiers);
}

void Revival::oneRunShowsTheNineFramesATenthApartThenEmpties()
{
    QList<QList<int>> shown;
    QList<FrameSlot *> onTop;
    QStringList counts;
    m_clock->onSleep = [&] {
        shown << shownSlots(*m_form);
        onTop << m_form->frameView()->shownSlot();
        counts << m_form->Text2->text();
    };
    QVERIFY(m_form->Text2->text().isEmpty());
    pressA();

    QCOMPARE(shown.size(), 9); // one sleep for each tenth of a second
    for (int n = 1; n <= 9; ++n) {
        QList<int> expected;
        for (int k = 1; k <= n; ++k)
            expected << k;
        QCOMPARE(shown[n - 1], expected);
        QCOMPARE(onTop[n - 1], m_form->slot(n));
        QCOMPARE(counts[n - 1], QString());
    }
    QCOMPARE(m_clock->elapsedMs(), qint64(9 * 101));
    QCOMPARE(m_form->Text2->text(), QStringLiteral("1"));
    QCOMPARE(m_form->reviveCount(), qint16(1));
    QVERIFY(shownSlots(*m_form).isEmpty());
}

void Revival::pressDuringARunPlaysAWholeRunInsideIt()
{
    // The second press falls in the outer run's third tenth (I1..I3 up).
    m_clock->after(250, [this] { pressA(); });
    QList<int> firstAfterInner;
    m_clock->onSleep = [&] {
        if (m_form->Text2->text() == QLatin1String("1") && firstAfterInner.isEmpty())
            firstAfterInner = shownSlots(*m_form);
    };
    pressA();
    QCOMPARE(m_form->reviveCount(), qint16(2));
    QCOMPARE(m_form->Text2->text(), QStringLiteral("2"));
    // The outer run goes on with frame 4 over the area the inner one emptied.
    QCOMPARE(firstAfterInner, QList<int>{4});
    QVERIFY(shownSlots(*m_form).isEmpty());
    QCOMPARE(m_clock->elapsedMs(), qint64(250 + 909 + 6 * 101));
}

void Revival::hideButtonDuringARunEmptiesTheAreaAndTheRunGoesOn_data()
{
    QTest::addColumn<int>("clickAt");
    QTest::addColumn<QList<int>>("shownBefore");
    QTest::addColumn<QList<int>>("shownNext"); // at the first sleep after the click
    QTest::newRow("I4 up") << 350 << QList<int>{1, 2, 3, 4} << QList<int>{};
    QTest::newRow("I9 up") << 850 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{};
}

void Revival::hideButtonDuringARunEmptiesTheAreaAndTheRunGoesOn()
{
    QFETCH(int, clickAt);
    QFETCH(QList<int>, shownBefore);
    QFETCH(QList<int>, shownNext);
    QList<int> before, afterHiding, nextSleep, nextFrame;
    bool clicked = false, sleptSince = false;
    m_clock->after(clickAt, [&] {
        before = shownSlots(*m_form);
        m_form->Command2->click();
        afterHiding = shownSlots(*m_form);
        clicked = true;
    });
    // The next tenth after the click shows its own frame alone.
    const qint64 nextTenth = (clickAt / 101 + 1) * 101;
    m_clock->onSleep = [&] {
        if (clicked && !sleptSince) {
            nextSleep = shownSlots(*m_form);
            sleptSince = true;
        }
        if (m_clock->elapsedMs() >= nextTenth && nextFrame.isEmpty())
            nextFrame = shownSlots(*m_form);
    };
    pressA();
    QCOMPARE(before, shownBefore);
    QCOMPARE(afterHiding, QList<int>{});
    QCOMPARE(nextSleep, shownNext);
    if (nextTenth < 909)
        QCOMPARE(nextFrame, QList<int>{int(nextTenth / 101) + 1});
    QCOMPARE(m_form->reviveCount(), qint16(1));
    QVERIFY(shownSlots(*m_form).isEmpty());
}

void Revival::hideButtonAtRestChangesNothing()
{
    pressA();
    m_form->Command2->click();
    QVERIFY(shownSlots(*m_form).isEmpty());
    QCOMPARE(m_form->reviveCount(), qint16(1));
    QCOMPARE(m_form->Text2->text(), QStringLiteral("1"));
    QCOMPARE(m_clock->sleeps(), 9);
}

void Revival::aStartsARunWhateverTheShiftState_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::newRow("a") << Qt::KeyboardModifiers(Qt::NoModifier) << false;
    QTest::newRow("Shift+A") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+A") << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Alt+A") << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    QTest::newRow("Ctrl+Shift+A") << (Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("key repeat") << Qt::KeyboardModifiers(Qt::NoModifier) << true;
}

void Revival::aStartsARunWhateverTheShiftState()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    if (autoRepeat) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, modifiers, QStringLiteral("a"), true);
        QCoreApplication::sendEvent(window(), &repeat);
    } else {
        pressA(modifiers);
    }
    QCOMPARE(m_form->reviveCount(), qint16(1));
    QCOMPARE(m_form->Text2->text(), QStringLiteral("1"));
    QVERIFY(shownSlots(*m_form).isEmpty());
}

void Revival::otherKeysDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("B") << int(Qt::Key_B);
    QTest::newRow("Q") << int(Qt::Key_Q);
    QTest::newRow("digit 1") << int(Qt::Key_1);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("F1") << int(Qt::Key_F1);
    QTest::newRow("Shift alone") << int(Qt::Key_Shift);
}

void Revival::otherKeysDoNothing()
{
    QFETCH(int, key);
    // The start button has the focus: with no length chosen, pressing it is harmless.
    m_form->Command3->setFocus();
    QTest::keyClick(window(), Qt::Key(key));
    QCOMPARE(m_form->reviveCount(), qint16(0));
    QVERIFY(m_form->Text2->text().isEmpty());
    QVERIFY(shownSlots(*m_form).isEmpty());
    QCOMPARE(m_clock->sleeps(), 0);
}

void Revival::countStopsAtItsLargestValue()
{
    m_form->hide(); // 32767 runs go faster with nothing to repaint
    for (int n = 0; n < Form1::MaxReviveCount; ++n)
        m_form->Form_KeyDown(Form1::KeyA, Qt::NoModifier);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(m_form->Text2->text(), QStringLiteral("32767"));
    pressA();
    pressA();
    QCOMPARE(m_form->reviveCount(), Form1::MaxReviveCount);
    QCOMPARE(m_form->Text2->text(), QStringLiteral("32767"));
    QVERIFY(shownSlots(*m_form).isEmpty());
}

void Revival::heldKeyNestsNoDeeperThanTheCap()
{
    // A key held down: a repeat every 5 ms, far more than the cap.
    const int presses = Form1::MaxRunDepth + 60;
    for (int k = 1; k < presses; ++k) {
        m_clock->after(5 * k, [this] {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
            QCoreApplication::sendEvent(window(), &repeat);
        });
    }
    int deepest = 0;
    bool hideHandledAtTheCap = false;
    m_clock->after(5 * presses + 50, [&] {
        m_form->Command2->click();
        hideHandledAtTheCap = m_form->runDepth() == Form1::MaxRunDepth && shownSlots(*m_form).isEmpty();
    });
    m_clock->onSleep = [&] { deepest = qMax(deepest, m_form->runDepth()); };
    pressA();
    QCOMPARE(deepest, Form1::MaxRunDepth);
    QVERIFY(hideHandledAtTheCap);
    // Every run that started finished and counted; the rest were never started.
    QCOMPARE(int(m_form->reviveCount()), Form1::MaxRunDepth);
    QCOMPARE(m_form->runDepth(), 0);
    QVERIFY(shownSlots(*m_form).isEmpty());
}

void Revival::pressCountsOnceAfterTheWindowIsShownAgain()
{
    m_form->hide();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    pressA();
    QCOMPARE(m_form->reviveCount(), qint16(1));
    QCOMPARE(m_clock->sleeps(), 9);
}

QTEST_MAIN(Revival)
#include "revival.moc"
