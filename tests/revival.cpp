// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"
#include "challenge/frameview.h"
#include "challengefixture.h"
#include "testhelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using TestHelpers::shownSlots;

// Plays runs of the form on the fixture's fake clock. A press returns only when its run is over,
// so tests look inside a run through two hooks set beforehand: clock.after acts at a chosen
// millisecond, and clock.onSleep samples the form at each sleep.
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
    void pressA(Qt::KeyboardModifiers modifiers = Qt::NoModifier) { m_game->pressA(modifiers); }
    QWindow *window() const { return m_game->form.windowHandle(); }

    // Built anew by init for each test and each data row, and null between them, so counts, hooks
    // and clock time do not carry over.
    std::unique_ptr<ChallengeFixture> m_game;
};

void Revival::init()
{
    m_game = std::make_unique<ChallengeFixture>();
    // A failure here makes QtTest skip the test function, so no test runs against a form that did
    // not show.
    QVERIFY(m_game->show());
}

void Revival::cleanup()
{
    m_game.reset();
}

void Revival::oneRunShowsTheNineFramesATenthApartThenEmpties()
{
    QList<QList<int>> shown;
    QList<FrameSlot *> onTop;
    QStringList counts;
    // Sampled at each sleep, when the form has already put up the frame for that tenth.
    m_game->clock.onSleep = [&] {
        shown << shownSlots(m_game->form);
        onTop << m_game->form.frameView()->shownSlot();
        counts << m_game->form.Text2->text();
    };
    QVERIFY(m_game->form.Text2->text().isEmpty());
    pressA();

    QCOMPARE(shown.size(), 9); // one sleep for each tenth of a second
    // The nth sleep must find slots 1 to n up, with slot n on top: at the third, 1, 2 and 3 are
    // shown. The count stays blank throughout, as it is written only when the run ends.
    for (int n = 1; n <= 9; ++n) {
        QList<int> expected;
        for (int k = 1; k <= n; ++k)
            expected << k;
        QCOMPARE(shown[n - 1], expected);
        QCOMPARE(onTop[n - 1], m_game->form.slot(n));
        QCOMPARE(counts[n - 1], QString());
    }
    QCOMPARE(m_game->clock.elapsedMs(), qint64(9 * 101));
    QCOMPARE(m_game->form.Text2->text(), QStringLiteral("1"));
    QCOMPARE(m_game->form.reviveCount(), qint16(1));
    QVERIFY(shownSlots(m_game->form).isEmpty());
}

void Revival::pressDuringARunPlaysAWholeRunInsideIt()
{
    // The second press falls in the outer run's third tenth (I1..I3 up).
    m_game->clock.after(250, [this] { pressA(); });
    QList<int> firstAfterInner;
    // The text turns to 1 when the inner run ends, as it finishes first. The isEmpty check keeps
    // the first sample that shows a frame after that.
    m_game->clock.onSleep = [&] {
        if (m_game->form.Text2->text() == QLatin1String("1") && firstAfterInner.isEmpty())
            firstAfterInner = shownSlots(m_game->form);
    };
    pressA();
    QCOMPARE(m_game->form.reviveCount(), qint16(2));
    QCOMPARE(m_game->form.Text2->text(), QStringLiteral("2"));
    // The outer run goes on with frame 4 over the area the inner one emptied.
    QCOMPARE(firstAfterInner, QList<int>{4});
    QVERIFY(shownSlots(m_game->form).isEmpty());
    // The inner run lasts from 250 to 1159 ms. That is past the end of the outer third tenth, so
    // that wait ends at once, and frames 4 to 9 add six waits: 1159 + 606 = 1765 ms.
    QCOMPARE(m_game->clock.elapsedMs(), qint64(250 + 909 + 6 * 101));
}

void Revival::hideButtonDuringARunEmptiesTheAreaAndTheRunGoesOn_data()
{
    QTest::addColumn<int>("clickAt");
    QTest::addColumn<QList<int>>("shownBefore");
    QTest::newRow("I4 up") << 350 << QList<int>{1, 2, 3, 4};
    // Frame 9 is up from 808 to 909 ms, so this click falls in the last tenth and no further frame
    // follows it.
    QTest::newRow("I9 up") << 850 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
}

void Revival::hideButtonDuringARunEmptiesTheAreaAndTheRunGoesOn()
{
    QFETCH(int, clickAt);
    QFETCH(QList<int>, shownBefore);
    QList<int> before, afterHiding, nextSleep, nextFrame;
    bool clicked = false, sleptSince = false;
    m_game->clock.after(clickAt, [&] {
        before = shownSlots(m_game->form);
        m_game->form.Command2->click();
        afterHiding = shownSlots(m_game->form);
        clicked = true;
    });
    // The next tenth after the click shows its own frame alone.
    const qint64 nextTenth = (clickAt / 101 + 1) * 101;
    // For the click at 350 ms, nextTenth is (3 + 1) * 101 = 404. The first sleep after the click
    // belongs to the interrupted tenth and must still show an empty area; the first at 404 ms or
    // later shows frame 5.
    m_game->clock.onSleep = [&] {
        if (clicked && !sleptSince) {
            nextSleep = shownSlots(m_game->form);
            sleptSince = true;
        }
        if (m_game->clock.elapsedMs() >= nextTenth && nextFrame.isEmpty())
            nextFrame = shownSlots(m_game->form);
    };
    pressA();
    QCOMPARE(before, shownBefore);
    QCOMPARE(afterHiding, QList<int>{});
    QCOMPARE(nextSleep, QList<int>{}); // at the first sleep after the click
    // For the click at 850 ms nextTenth is 909, the end of the run, so there is no next frame to
    // compare.
    if (nextTenth < 909)
        QCOMPARE(nextFrame, QList<int>{int(nextTenth / 101) + 1});
    QCOMPARE(m_game->form.reviveCount(), qint16(1));
    QVERIFY(shownSlots(m_game->form).isEmpty());
}

void Revival::hideButtonAtRestChangesNothing()
{
    pressA();
    m_game->form.Command2->click();
    QVERIFY(shownSlots(m_game->form).isEmpty());
    QCOMPARE(m_game->form.reviveCount(), qint16(1));
    QCOMPARE(m_game->form.Text2->text(), QStringLiteral("1"));
    // Nine sleeps are those of the one press, so the click started no run of its own.
    QCOMPARE(m_game->clock.sleeps(), 9);
}

void Revival::aStartsARunWhateverTheShiftState_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::newRow("a") << Qt::KeyboardModifiers(Qt::NoModifier) << false;
    QTest::newRow("Shift+A") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+A") << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Alt+A") << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    // Combining two flags already yields Qt::KeyboardModifiers, the column's type; the single
    // flags in the other rows have to be converted.
    QTest::newRow("Ctrl+Shift+A") << (Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("key repeat") << Qt::KeyboardModifiers(Qt::NoModifier) << true;
}

void Revival::aStartsARunWhateverTheShiftState()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    if (autoRepeat) {
        // The last argument marks the event as an auto-repeat. sendEvent returns only after the
        // event is handled, here after the whole run, so the event may live on the stack.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, modifiers, QStringLiteral("a"), true);
        QCoreApplication::sendEvent(window(), &repeat);
    } else {
        pressA(modifiers);
    }
    QCOMPARE(m_game->form.reviveCount(), qint16(1));
    QCOMPARE(m_game->form.Text2->text(), QStringLiteral("1"));
    QVERIFY(shownSlots(m_game->form).isEmpty());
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
    m_game->form.Command3->setFocus();
    QTest::keyClick(window(), Qt::Key(key));
    QCOMPARE(m_game->form.reviveCount(), qint16(0));
    QVERIFY(m_game->form.Text2->text().isEmpty());
    QVERIFY(shownSlots(m_game->form).isEmpty());
    // Each run sleeps, so no sleeps means that no run was started, not even one that failed to
    // count.
    QCOMPARE(m_game->clock.sleeps(), 0);
}

void Revival::countStopsAtItsLargestValue()
{
    m_game->form.hide(); // 32767 runs go faster with nothing to repaint
    // Calls the key handler directly, as the hidden window gets no key presses. Each call plays
    // one whole run and adds one to the count.
    for (int n = 0; n < Form1::MaxReviveCount; ++n)
        m_game->form.Form_KeyDown(Form1::KeyA, Qt::NoModifier);
    m_game->form.show();
    QVERIFY(QTest::qWaitForWindowActive(&m_game->form));
    QCOMPARE(m_game->form.Text2->text(), QStringLiteral("32767"));
    // The count is a qint16 and 32767 is the most it can hold, so two more presses must leave both
    // number and text as they are.
    pressA();
    pressA();
    QCOMPARE(m_game->form.reviveCount(), Form1::MaxReviveCount);
    QCOMPARE(m_game->form.Text2->text(), QStringLiteral("32767"));
    QVERIFY(shownSlots(m_game->form).isEmpty());
}

void Revival::heldKeyNestsNoDeeperThanTheCap()
{
    // A key held down: a repeat every 5 ms. Runs nest 256 deep, no deeper:
    // the number itself, so that a lower limit cannot pass unseen.
    const int cap = 256;
    // The direct press and the 315 scheduled repeats make 316 presses. Each repeat lands within
    // the newest run's first tenth and so nests: depth 256 is reached at 255 * 5 = 1275 ms, and
    // the last 60 must be refused.
    const int presses = cap + 60;
    for (int k = 1; k < presses; ++k) {
        m_game->clock.after(5 * k, [this] {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
            QCoreApplication::sendEvent(window(), &repeat);
        });
    }
    int deepest = 0;
    bool hideHandledAtTheCap = false;
    // At 1630 ms all repeats have arrived, the last at 1575, and the innermost run, begun at 1275,
    // still has until 2184. The click therefore comes at full depth and must empty the area
    // without ending a run.
    m_game->clock.after(5 * presses + 50, [&] {
        m_game->form.Command2->click();
        hideHandledAtTheCap = m_game->form.runDepth() == cap && shownSlots(m_game->form).isEmpty();
    });
    m_game->clock.onSleep = [&] { deepest = qMax(deepest, m_game->form.runDepth()); };
    pressA();
    QCOMPARE(deepest, cap);
    QVERIFY(hideHandledAtTheCap);
    // Every run that started finished and counted; the rest were never started.
    QCOMPARE(int(m_game->form.reviveCount()), cap);
    QCOMPARE(m_game->form.runDepth(), 0);
    QVERIFY(shownSlots(m_game->form).isEmpty());
}

void Revival::pressCountsOnceAfterTheWindowIsShownAgain()
{
    m_game->form.hide();
    m_game->form.show();
    QVERIFY(QTest::qWaitForWindowActive(&m_game->form));
    pressA();
    QCOMPARE(m_game->form.reviveCount(), qint16(1));
    // A second run for the same press would double both the count and the sleeps.
    QCOMPARE(m_game->clock.sleeps(), 9);
}

QTEST_MAIN(Revival)
#include "revival.moc"
