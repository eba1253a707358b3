// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form2.h"
#include "challenge/form1.h"
#include "fakeclock.h"
#include "platform/rules/timer.h"
#include "testhelpers.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QtTest>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <dwmapi.h>
#endif

using TestHelpers::tick;
using TestHelpers::whenNameDialogOpens;

namespace {

// The clock's text at h:m:s, which the locale set in init() writes as
// shown; on Windows the user's format is the regional settings' instead,
// which a program cannot set, and Windows writes it.
QString clockAt(int h, int m, int s, const QString &taiwanese)
{
#ifdef Q_OS_WIN
    Q_UNUSED(taiwanese);
    SYSTEMTIME time;
    // Fills the date fields with today's values, so that only the time of day is put in by hand.
    GetLocalTime(&time);
    time.wHour = WORD(h);
    time.wMinute = WORD(m);
    time.wSecond = WORD(s);
    time.wMilliseconds = 0;
    wchar_t text[128];
    // The returned length counts the closing null, hence one less below. A failed call returns 0
    // and gives an empty text, which no test here expects from the clock.
    const int length = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, text, 128);
    return length > 1 ? QString::fromWCharArray(text, length - 1) : QString();
#else
    Q_UNUSED(h);
    Q_UNUSED(m);
    Q_UNUSED(s);
    return taiwanese;
#endif
}

#ifdef Q_OS_WIN
// Notes whether Windows began to move or size the window.
class MoveWatch : public QAbstractNativeEventFilter
{
public:
    // Needs the application object to exist already, and must be destroyed before it, since the
    // destructor takes the filter off the same object.
    explicit MoveWatch(HWND hwnd)
        : m_hwnd(hwnd)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~MoveWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    // Only looks on: returning false passes the message along, so the window reacts just as it
    // would without the watch.
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg && msg->hwnd == m_hwnd && msg->message == WM_ENTERSIZEMOVE)
            moved = true;
        return false;
    }

    // Stays true once set, so a move begun by one command also fails the checks after it.
    bool moved = false;

private:
    HWND m_hwnd;
};
#endif

}

// Every test builds its own Form2, so no window state passes from one to the next. What they share
// is the default locale, which QtTest has init() set again before each test function and data row.
class MenuWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void onlyTheMenuWindowExistsAtStart();
    void menuHoldsStartClockAndEndInOrder();
    void windowIsFixedCentredAndHasACloseBoxOnly();
    void windowsFrameIsCentredAndCloseOnlyAndRefusesMoves();
    void clockIsEmptyUntilTheFirstTickAndTicksWhileHidden();
    void clockRevealedAfterSomeTicksShowsTheTimeAtOnce();
    void nameDialogGivesTheNameToTheChallengeWindow_data();
    void nameDialogGivesTheNameToTheChallengeWindow();
    void startHandsOverToTheChallengeWindowOnce();
};

void MenuWindow::init()
{
    // Neither the C locale nor the test's own: the clock must follow the
    // user's locale, whatever the system's is (on Windows, the user's
    // regional settings).
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
}

void MenuWindow::onlyTheMenuWindowExistsAtStart()
{
    Form2 menu;
    menu.show();
    QVERIFY(!menu.hasForm1());
    // The list holds hidden top-level windows as well, so a challenge window made early but not
    // yet shown would be found too.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        QVERIFY(!qobject_cast<Form1 *>(window));
    QVERIFY(menu.isVisible());
}

void MenuWindow::menuHoldsStartClockAndEndInOrder()
{
    Form2 menu;
    const QList<QAction *> bar = menu.menuBar()->actions();
    QCOMPARE(bar.size(), 1);
    QCOMPARE(bar.first()->menu(), menu.A);
    QCOMPARE(menu.A->title(), QStringLiteral("選單"));
    // Collected in menu order and compared as a whole, so an extra entry, even a separator with
    // its empty text, fails the test as surely as a wrong order.
    QStringList captions;
    for (QAction *action : menu.A->actions())
        captions << action->text();
    QCOMPARE(captions, (QStringList{QStringLiteral("開始"), QStringLiteral("現在時間"), QStringLiteral("結束")}));
    // Compares the action objects themselves, which ties each caption above to its member: s
    // starts, T shows the time, ov ends.
    QCOMPARE(menu.A->actions(), (QList<QAction *>{menu.s, menu.T, menu.ov}));
}

void MenuWindow::windowIsFixedCentredAndHasACloseBoxOnly()
{
    Form2 menu;
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QCOMPARE(menu.windowTitle(), QStringLiteral("請按選單"));
    QCOMPARE(menu.centralWidget()->size(), QSize(324, 206));
    QCOMPARE(menu.centralWidget()->y(), menu.menuBar()->height());
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(menu.minimumSize(), menu.maximumSize());
    const Qt::WindowFlags flags = menu.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    const QPoint offset = menu.frameGeometry().center() - menu.screen()->availableGeometry().center();
    // Placed before the window frame is known, so off by half the frame at most.
    QVERIFY2(qAbs(offset.x()) <= 3 && qAbs(offset.y()) <= 3, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));

    QCOMPARE(menu.Text1->geometry(), QRect(232, 168, 81, 25));
    QVERIFY(menu.Text1->isHidden());
    QVERIFY(menu.Text1->text().isEmpty());
}

// Checks the native window through its handle, because Qt's flags alone do not show what Windows
// put in the frame and the system menu.
void MenuWindow::windowsFrameIsCentredAndCloseOnlyAndRefusesMoves()
{
#ifndef Q_OS_WIN
    QSKIP("Windows' own window rules");
#else
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        QSKIP("needs Qt's Windows platform, on a desktop");
    Form2 menu;
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    HWND hwnd = reinterpret_cast<HWND>(menu.windowHandle()->winId());

    // WS_CAPTION is made of two bits, so it is compared whole; a plain test for non-zero would
    // pass with one of them.
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    QVERIFY((style & WS_CAPTION) == WS_CAPTION);
    QVERIFY(style & WS_SYSMENU);
    QCOMPARE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), LONG_PTR(0));
    HMENU system = GetSystemMenu(hwnd, FALSE);
    QVERIFY(system);
    // GetMenuState gives -1 for an entry that does not exist, so these must be gone from the menu
    // and not merely greyed out.
    for (UINT command : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
        QVERIFY2(GetMenuState(system, command, MF_BYCOMMAND) == UINT(-1), qPrintable(QString::number(command, 16)));
    QVERIFY(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) != UINT(-1));

    // The frame as drawn, centred in the work area of its monitor.
    RECT frame{};
    // The window rectangle can include invisible borders, which would spoil the centring sums; it
    // serves only when the desktop compositor gives no usable bounds.
    if (FAILED(DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame))) || IsRectEmpty(&frame))
        GetWindowRect(hwnd, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    QVERIFY(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT &work = monitor.rcWork;
    // The left gap less the right gap, which is twice the distance off centre. A frame 331 wide in
    // a work area of 1920 cannot be centred exactly: at 794 the gaps are 794 and 795, so dx is -1
    // and still passes.
    const long dx = (frame.left - work.left) - (work.right - frame.right);
    const long dy = (frame.top - work.top) - (work.bottom - frame.bottom);
    QVERIFY2(qAbs(dx) <= 1 && qAbs(dy) <= 1, qPrintable(QStringLiteral("off by %1,%2 half-pixels").arg(dx).arg(dy)));

    // Each way Windows offers of moving it, as it comes to the window: a
    // caption drag and the keyboard's Move as SC_MOVE, a double click on
    // the caption. An Escape waits in the queue to end a move that starts.
    MoveWatch watch(hwnd);
    const LPARAM onCaption = MAKELPARAM((frame.left + frame.right) / 2, frame.top + 8);
    for (WPARAM command : {WPARAM(SC_MOVE | HTCAPTION), WPARAM(SC_MOVE), WPARAM(SC_SIZE), WPARAM(SC_MAXIMIZE)}) {
        // Posted before the command is sent, because a move runs its own message loop inside
        // SendMessage; without a waiting Escape the test would hang there instead of failing.
        PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        SendMessageW(hwnd, WM_SYSCOMMAND, command, onCaption);
        QVERIFY2(!watch.moved, qPrintable(QString::number(command, 16)));
    }
    SendMessageW(hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, onCaption);
    // Handles the Escapes left over from the loop and whatever the double click posted, before the
    // frame is measured again.
    QCoreApplication::processEvents();
    RECT after{};
    if (FAILED(DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &after, sizeof(after))) || IsRectEmpty(&after))
        GetWindowRect(hwnd, &after);
    QVERIFY(!watch.moved);
    QVERIFY(!IsZoomed(hwnd));
    QCOMPARE(QRect(after.left, after.top, after.right - after.left, after.bottom - after.top),
             QRect(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top));
#endif
}

void MenuWindow::clockIsEmptyUntilTheFirstTickAndTicksWhileHidden()
{
    // Declared before the window, so it is destroyed after it and the window has this clock for
    // its whole life.
    FakeClock clock;
    clock.setTimeOfDay(13, 5, 9);
    Form2 menu;
    menu.show();
    QVERIFY(menu.Timer1->isRunning());
    QCOMPARE(menu.Timer1->interval(), 1000);

    menu.T->trigger();
    // isHidden() tells the field's own state, whether or not its window is showing.
    QVERIFY(!menu.Text1->isHidden());
    QVERIFY(menu.Text1->text().isEmpty());

    tick(menu.Timer1);
    QCOMPARE(menu.Text1->text(), clockAt(13, 5, 9, QStringLiteral("下午1:05:09")));

    // Hiding the window must not stop the clock: one second on, the next tick has to write
    // 13:05:10 into the hidden field.
    menu.hide();
    clock.advance(1000);
    tick(menu.Timer1);
    QCOMPARE(menu.Text1->text(), clockAt(13, 5, 10, QStringLiteral("下午1:05:10")));
}

void MenuWindow::clockRevealedAfterSomeTicksShowsTheTimeAtOnce()
{
    FakeClock clock;
    clock.setTimeOfDay(13, 5, 9);
    Form2 menu;
    menu.show();
    // The ticks fall at 13:05:09, 10 and 11, and the last advance leaves the clock at 12. The text
    // expected below is 11, so revealing the field shows what the last tick wrote and does not
    // read the clock again.
    for (int n = 0; n < 3; ++n) {
        tick(menu.Timer1);
        clock.advance(1000);
    }
    menu.T->trigger();
    QCOMPARE(menu.Text1->text(), clockAt(13, 5, 11, QStringLiteral("下午1:05:11")));
    menu.T->trigger(); // again: it stays
    QVERIFY(!menu.Text1->isHidden());
}

void MenuWindow::nameDialogGivesTheNameToTheChallengeWindow_data()
{
    QTest::addColumn<QString>("typed"); // a null string leaves the preset alone
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("name");
    QTest::newRow("confirmed unedited") << QString() << true << QStringLiteral("you are name");
    QTest::newRow("edited") << QStringLiteral("小明") << true << QStringLiteral("小明");
    // Cancelling leaves the name empty, the same as confirming an emptied field; neither falls
    // back to the preset.
    QTest::newRow("cancelled") << QStringLiteral("小明") << false << QString();
    QTest::newRow("emptied") << QStringLiteral("") << true << QString();
    // Each break character turns into one space, so the \r\n pair leaves two spaces between the
    // second and third lines.
    QTest::newRow("pasted lines") << QStringLiteral("王小明\n第二行\r\n第三行") << true
                                  << QStringLiteral("王小明 第二行  第三行");
    QTest::newRow("every line break") << QStringLiteral("a\vb\fc\u2028d\u2029e\rf") << true
                                      << QStringLiteral("a b c d e f");
    // Goes with the plain text check in the test: the tags must appear as typed.
    QTest::newRow("markup") << QStringLiteral("<b>x</b><img src=\"a.png\">") << true
                            << QStringLiteral("<b>x</b><img src=\"a.png\">");
}

void MenuWindow::nameDialogGivesTheNameToTheChallengeWindow()
{
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(QString, name);
    Form2 menu;
    menu.show();
    QString title, prompt, preset, buttons;
    // Set up before the trigger, which returns only after the dialog is closed. The callback just
    // records the texts and closes the dialog; a failing QCOMPARE inside it would leave the lambda
    // alone, with the dialog still open.
    whenNameDialogOpens([&](QInputDialog *dialog) {
        title = dialog->windowTitle();
        prompt = dialog->labelText();
        preset = dialog->textValue();
        buttons = dialog->okButtonText() + u'/' + dialog->cancelButtonText();
        if (!typed.isNull())
            dialog->setTextValue(typed);
        confirm ? dialog->accept() : dialog->reject();
    });
    menu.s->trigger();
    QCOMPARE(title, QStringLiteral("姓名"));
    QCOMPARE(prompt, QStringLiteral("請輸入姓名"));
    QCOMPARE(preset, QStringLiteral("you are name"));
    QCOMPARE(buttons, QStringLiteral("確定/取消"));
    QLabel *label = menu.form1()->Label7;
    QCOMPARE(label->text(), name);
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void MenuWindow::startHandsOverToTheChallengeWindowOnce()
{
    Form2 menu;
    menu.show();
    whenNameDialogOpens([](QInputDialog *dialog) { dialog->accept(); });
    menu.s->trigger();
    // Asked before form1() is first called, so the answer comes from the start action alone.
    QVERIFY(menu.hasForm1());
    Form1 *challenge = menu.form1();
    // A second call must hand back the same window, not build another.
    QCOMPARE(menu.form1(), challenge);
    QVERIFY(challenge->isVisible());
    QVERIFY(!challenge->isModal());
    QCOMPARE(challenge->reviveCount(), qint16(0));
    QVERIFY(challenge->Text2->text().isEmpty());
    QVERIFY(!menu.isVisible());
    // The menu window is hidden but lives on, and its clock with it.
    QVERIFY(menu.Timer1->isRunning());
}

// Supplies main() with a QApplication. The moc file is included because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(MenuWindow)
#include "menuwindow.moc"
