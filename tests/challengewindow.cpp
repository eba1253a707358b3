// SPDX-License-Identifier: GPL-3.0-or-later
#include "challenge/form1.h"
#include "challenge/frameview.h"
#include "challengefixture.h"
#include "platform/rules/timer.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

#include <memory>

class ChallengeWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlsSitWhereTheLayoutPutsThem_data();
    void controlsSitWhereTheLayoutPutsThem();
    void coloursAndBackgrounds();
    void frameSlotsAreStackedNineOnTopAndHidden();
    void opensWithCountZeroTimersStoppedAndNothingSelected();
    void focusStartsOnTheEndButtonAndTabsInLayoutOrder();
    void arrowsSelectTheOptionsInTheOrderTheyStand_data();
    void arrowsSelectTheOptionsInTheOrderTheyStand();
    void fixedColoursStayReadableUnderADarkTheme();
    void resizingMovesNothing();
    void everyKeyPressReachesTheWindowOnceWhateverHasFocus_data();
    void everyKeyPressReachesTheWindowOnceWhateverHasFocus();
    void focusedButtonIsPressedByEnterAndSpace_data();
    void focusedButtonIsPressedByEnterAndSpace();

private:
    std::unique_ptr<ChallengeFixture> m_game;
};

void ChallengeWindow::init()
{
    m_game = std::make_unique<ChallengeFixture>();
}

void ChallengeWindow::cleanup()
{
    m_game.reset();
}

void ChallengeWindow::controlsSitWhereTheLayoutPutsThem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixels"); // 12 is the default dialog font, 9 pt
    QTest::addColumn<bool>("bold");

    auto row = [](const char *name, const char *kind, const char *parent, QRect twips, const char *text,
                  int pixels, bool bold) {
        QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(parent) << twips
                            << QString::fromUtf8(text) << pixels << bold;
    };
    row("Label1", "QLabel", "Form1", {360, 240, 11535, 1815}, "屍體要復活嚕^^~", 96, true);
    row("Label4", "QLabel", "Form1", {360, 2880, 1215, 375}, "時間：", 24, false);
    row("Text1", "QLineEdit", "Form1", {1680, 2760, 975, 495}, "", 24, false);
    row("Frame1", "QGroupBox", "Form1", {3960, 2160, 3015, 2175}, "挑戰時間選擇", 12, false);
    row("Option1", "QRadioButton", "Frame1", {240, 360, 1455, 255}, "5秒鐘", 12, false);
    row("Option2", "QRadioButton", "Frame1", {240, 720, 975, 255}, "10秒鐘", 12, false);
    row("Option3", "QRadioButton", "Frame1", {240, 1080, 975, 255}, "15秒鐘", 12, false);
    row("Command3", "QPushButton", "Frame1", {1680, 1200, 975, 615}, "開始", 12, false);
    row("Label5", "QLabel", "Form1", {5520, 4800, 1935, 375}, "你已經復活：", 21, false);
    row("Text2", "QLineEdit", "Form1", {7560, 4680, 1455, 615}, "", 21, false);
    row("Label6", "QLabel", "Form1", {9240, 4800, 855, 375}, "次了", 21, false);
    row("Label2", "QLabel", "Form1", {1080, 4920, 4095, 375}, "下面ㄉ屍體等你來復活喲^^↓", 19, true);
    row("Label3", "QLabel", "Form1", {1320, 5400, 3375, 495},
        "請在鍵盤上按A  PS:一定要等到復活才能再按喲!!!!!!!!!!!!!!!!!!!!!!!!!!", 15, false);
    // The frame slots are not widgets: one view over their rectangle shows them.
    row("frameView", "FrameView", "Form1", {1920, 6120, 2400, 1800}, "", 12, false);
    row("Command2", "QPushButton", "Form1", {8280, 6360, 2655, 1455}, "在壹次讓Quorvel^^", 12, false);
    row("Command1", "QPushButton", "Form1", {8400, 8160, 2295, 1455}, "結束", 12, false);
    row("Label8", "QLabel", "Form1", {480, 9720, 2535, 495}, "今日挑戰著：", 27, false);
    row("Label7", "QLabel", "Form1", {3240, 9720, 1335, 495}, "", 21, false);
}

void ChallengeWindow::controlsSitWhereTheLayoutPutsThem()
{
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(int, pixels);
    QFETCH(bool, bold);

    QCOMPARE(m_game->form.windowTitle(), QStringLiteral("Quorvel"));
    QCOMPARE(m_game->form.size(), QSize(851, 733));

    auto *widget = m_game->form.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    QVERIFY2(widget->inherits(kind.toLatin1()), widget->metaObject()->className());
    QCOMPARE(widget->parentWidget()->objectName().isEmpty() ? QStringLiteral("Form1")
                                                            : widget->parentWidget()->objectName(),
             parent);
    QCOMPARE(widget->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
    // Every control of the layout starts shown; what starts hidden is the
    // frame slots, which are no widgets (frameSlotsAreStackedNineOnTopAndHidden).
    QVERIFY(!widget->isHidden());
    QCOMPARE(widget->font().pixelSize(), pixels);
    QCOMPARE(widget->font().bold(), bold);

    QString shown;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        shown = label->text();
        if (widget->objectName().startsWith(QLatin1String("Label"))) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(label->wordWrap());
        }
    } else if (auto *box = qobject_cast<QLineEdit *>(widget)) {
        shown = box->text();
        QVERIFY(!box->isReadOnly());
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        shown = button->text();
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        shown = group->title();
    }
    QCOMPARE(shown, text);
}

void ChallengeWindow::coloursAndBackgrounds()
{
    QVERIFY(m_game->form.Label1->autoFillBackground());
    QCOMPARE(m_game->form.Label1->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0x00));
    QCOMPARE(m_game->form.Text2->palette().color(QPalette::Text), QColor(0xFF, 0x00, 0x00));
    QCOMPARE(m_game->form.Label3->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));
    QVERIFY(!m_game->form.Label3->autoFillBackground());
    for (QLabel *label : {m_game->form.Label2, m_game->form.Label4, m_game->form.Label5, m_game->form.Label6, m_game->form.Label7,
                          m_game->form.Label8}) {
        QVERIFY(label->autoFillBackground());
        QCOMPARE(label->palette().color(QPalette::Window), m_game->form.palette().color(QPalette::Window));
    }
}

void ChallengeWindow::frameSlotsAreStackedNineOnTopAndHidden()
{
    const QObjectList children = m_game->form.children();
    for (int n = 1; n <= 10; ++n) {
        FrameSlot *slot = m_game->form.slot(n);
        QCOMPARE(slot->objectName(), QStringLiteral("I%1").arg(n));
        QVERIFY(slot->isHidden());
        if (n == 10)
            break;
        QCOMPARE(slot->pixmap().size(), QSize(160, 120));
        QCOMPARE(slot->pixmap().deviceIndependentSize().toSize(), m_game->form.frameView()->size());
        // Background of every picture is pure green (allowing for JPEG).
        const QColor corner = slot->pixmap().toImage().pixelColor(2, 2);
        QVERIFY(corner.red() < 8 && corner.green() > 247 && corner.blue() < 8);
        if (n > 1)
            QVERIFY(children.indexOf(slot) > children.indexOf(m_game->form.slot(n - 1)));
    }
    QCOMPARE(m_game->form.I10, m_game->form.slot(10));
    QVERIFY(m_game->form.I10->pixmap().isNull());

    // On screen: the window's background at rest, the topmost shown slot's
    // picture otherwise, whatever lies below it.
    m_game->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_game->form));
    const QRect area = m_game->form.frameView()->geometry();
    auto onScreen = [&] { return m_game->form.grab(area).toImage().convertToFormat(QImage::Format_RGB32); };
    QImage background(area.size(), QImage::Format_RGB32);
    background.fill(m_game->form.palette().color(QPalette::Window));
    QCOMPARE(onScreen(), background);
    for (int n : {3, 1, 9, 5}) {
        m_game->form.slot(n)->show();
        const int top = n == 1 ? 3 : (n == 5 ? 9 : n);
        QCOMPARE(m_game->form.frameView()->shownSlot(), m_game->form.slot(top));
        QCOMPARE(onScreen(), m_game->form.slot(top)->pixmap().toImage().convertToFormat(QImage::Format_RGB32));
    }
    m_game->form.slot(9)->hide();
    QCOMPARE(m_game->form.frameView()->shownSlot(), m_game->form.slot(5));
    m_game->form.I10->show(); // the marker shows nothing
    QCOMPARE(m_game->form.frameView()->shownSlot(), m_game->form.slot(5));
}

void ChallengeWindow::opensWithCountZeroTimersStoppedAndNothingSelected()
{
    QCOMPARE(m_game->form.reviveCount(), qint16(0));
    for (Timer *timer : {m_game->form.Timer1, m_game->form.Timer2, m_game->form.Timer3}) {
        QVERIFY(!timer->isRunning());
        QCOMPARE(timer->interval(), 0);
    }
    for (QRadioButton *option : {m_game->form.Option1, m_game->form.Option2, m_game->form.Option3})
        QVERIFY(!option->isChecked());
    m_game->form.Option2->click();
    m_game->form.Option3->click();
    QVERIFY(!m_game->form.Option2->isChecked());
    QVERIFY(m_game->form.Option3->isChecked());
}

void ChallengeWindow::focusStartsOnTheEndButtonAndTabsInLayoutOrder()
{
    // The whole chain, the options one by one, as a screen reader walks it.
    QList<QWidget *> chain;
    QWidget *w = m_game->form.Command1;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w;
        w = w->nextInFocusChain();
    } while (w != m_game->form.Command1);
    QCOMPARE(chain, (QList<QWidget *>{m_game->form.Command1, m_game->form.Command2, m_game->form.Text1,
                                      m_game->form.Option1, m_game->form.Option2, m_game->form.Option3,
                                      m_game->form.Command3, m_game->form.Text2}));
    m_game->form.show();
    QVERIFY(QTest::qWaitForWindowActive(&m_game->form));
    QCOMPARE(QApplication::focusWidget(), m_game->form.Command1);
    // The option group is one stop, as on the desktop: arrows move within it.
    const QList<QWidget *> order = {m_game->form.Command2, m_game->form.Text1, m_game->form.Option1,
                                    m_game->form.Command3, m_game->form.Text2, m_game->form.Command1};
    for (QWidget *next : order) {
        QTest::keyClick(m_game->form.windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    m_game->form.Option1->setFocus();
    for (QWidget *next : {m_game->form.Option2, m_game->form.Option3}) {
        QTest::keyClick(m_game->form.windowHandle(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void ChallengeWindow::arrowsSelectTheOptionsInTheOrderTheyStand_data()
{
    QTest::addColumn<int>("from"); // option 1, 2 or 3, selected and focused
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("hidden"); // an option hidden, as during a countdown; 0 none
    QTest::addColumn<int>("to");
    QTest::newRow("Down from 5 s") << 1 << int(Qt::Key_Down) << 0 << 2;
    // Qt would move by geometry: 5秒鐘 is the widest, and Right would come back to it.
    QTest::newRow("Right from 5 s") << 1 << int(Qt::Key_Right) << 0 << 2;
    QTest::newRow("Right from 10 s") << 2 << int(Qt::Key_Right) << 0 << 3;
    QTest::newRow("Down from 15 s, around") << 3 << int(Qt::Key_Down) << 0 << 1;
    QTest::newRow("Up from 5 s, around") << 1 << int(Qt::Key_Up) << 0 << 3;
    QTest::newRow("Left from 10 s") << 2 << int(Qt::Key_Left) << 0 << 1;
    QTest::newRow("Down past a hidden one") << 1 << int(Qt::Key_Down) << 2 << 3;
}

void ChallengeWindow::arrowsSelectTheOptionsInTheOrderTheyStand()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, hidden);
    QFETCH(int, to);
    QVERIFY(m_game->show());
    const QList<QRadioButton *> options = {m_game->form.Option1, m_game->form.Option2, m_game->form.Option3};
    options[from - 1]->setFocus();
    options[from - 1]->setChecked(true);
    if (hidden)
        options[hidden - 1]->hide();
    QTest::keyClick(m_game->form.windowHandle(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), options[to - 1]);
    QVERIFY(options[to - 1]->isChecked());
    // Tab leaves the group, and comes back in at the option selected.
    m_game->form.Text1->setFocus();
    QTest::keyClick(m_game->form.windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), options[to - 1]);
    // And 開始 starts what was moved to.
    m_game->form.Command3->click();
    QList<Timer *> timers = {m_game->form.Timer1, m_game->form.Timer2, m_game->form.Timer3};
    QVERIFY(timers[to - 1]->isRunning());
}

void ChallengeWindow::fixedColoursStayReadableUnderADarkTheme()
{
    // The relative luminance contrast of two colours, 1 to 21.
    auto contrast = [](const QColor &a, const QColor &b) {
        auto luminance = [](const QColor &c) {
            auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0xFF));
    dark.setColor(QPalette::Base, QColor(0x2D, 0x2D, 0x2D));
    dark.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0xFF));
    QApplication::setPalette(dark);
    Form1 form;
    QApplication::setPalette(light);
    const QPalette banner = form.Label1->palette();
    QCOMPARE(banner.color(QPalette::Window), QColor(0xFF, 0xFF, 0x00));
    const double bannerContrast = contrast(banner.color(QPalette::WindowText), banner.color(QPalette::Window));
    QVERIFY2(bannerContrast >= 7, qPrintable(QString::number(bannerContrast)));
    const QPalette count = form.Text2->palette();
    QCOMPARE(count.color(QPalette::Text), QColor(0xFF, 0x00, 0x00));
    const double countContrast = contrast(count.color(QPalette::Text), count.color(QPalette::Base));
    QVERIFY2(countContrast >= 3.9, qPrintable(QString::number(countContrast)));
    qInfo("under a dark theme: banner %.2f:1, count %.2f:1", bannerContrast, countContrast);
}

void ChallengeWindow::resizingMovesNothing()
{
    QHash<QWidget *, QRect> before;
    for (QWidget *child : m_game->form.findChildren<QWidget *>())
        before.insert(child, child->geometry());
    m_game->form.show();
    for (const QSize size : {QSize(120, 90), QSize(1900, 1400)}) {
        m_game->form.resize(size);
        QCoreApplication::processEvents();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(it.key()->geometry(), it.value());
    }
}

void ChallengeWindow::everyKeyPressReachesTheWindowOnceWhateverHasFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    // A focused box takes the letter first; the run then writes "1".
    QTest::newRow("end button") << "Command1" << "" << "1";
    QTest::newRow("hide button") << "Command2" << "" << "1";
    QTest::newRow("time box") << "Text1" << "a" << "1";
    QTest::newRow("option") << "Option1" << "" << "1";
    QTest::newRow("start button") << "Command3" << "" << "1";
    QTest::newRow("count box") << "Text2" << "" << "1";
}

void ChallengeWindow::everyKeyPressReachesTheWindowOnceWhateverHasFocus()
{
    QFETCH(QString, focus);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    m_game->form.show();
    QVERIFY(QTest::qWaitForWindowActive(&m_game->form));
    m_game->form.findChild<QWidget *>(focus)->setFocus();
    QTest::keyClick(m_game->form.windowHandle(), Qt::Key_A, Qt::NoModifier);
    QCOMPARE(m_game->form.reviveCount(), qint16(1));
    QCOMPARE(m_game->form.Text1->text(), text1);
    QCOMPARE(m_game->form.Text2->text(), text2);
}

void ChallengeWindow::focusedButtonIsPressedByEnterAndSpace_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void ChallengeWindow::focusedButtonIsPressedByEnterAndSpace()
{
    QFETCH(int, key);
    m_game->form.show();
    QVERIFY(QTest::qWaitForWindowActive(&m_game->form));
    for (QPushButton *button : {m_game->form.Command2, m_game->form.Command3}) {
        button->setFocus();
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::keyClick(m_game->form.windowHandle(), Qt::Key(key));
        QCOMPARE(clicked.count(), 1);
    }
}

QTEST_MAIN(ChallengeWindow)
#include "challengewindow.moc"
