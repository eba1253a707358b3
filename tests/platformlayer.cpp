// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "platform/rules/application.h"
#include "platform/rules/clocktext.h"
#include "platform/rules/systemclock.h"
#include "platform/windowing/windowmanager.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTime>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <vector>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// The game's command line as main() gets it; the strings live in args.
struct CommandLine
{
    // The program name goes first, as in a real command line, so two extra arguments make argc()
    // 3.
    explicit CommandLine(const QByteArrayList &extra)
        : args(QByteArrayList{"quorvel"} + extra)
    {
        // Taken by reference, so the pointers lead into the strings held in args. They hold as
        // long as args is left unchanged; a copy of this object would still point into the strings
        // of the first.
        for (QByteArray &arg : args)
            pointers.push_back(arg.data());
    }
    int argc() const { return int(pointers.size()); }
    char **argv() { return pointers.data(); }

    QByteArrayList args;
    std::vector<char *> pointers;
};

// Variables set (a null value unsets one) for as long as it lives, and
// then as they were.
class Environment
{
public:
    // List each name once. The old values are put back in the order listed, so a name given twice
    // would end with the first value set here and not with its original one.
    explicit Environment(const QList<std::pair<const char *, QByteArray>> &values)
    {
        for (const auto &[name, value] : values) {
            // A variable that is set but empty must be told from one that is not set: the first is
            // saved as an empty value, the second as a null one, and the destructor goes by that
            // difference.
            m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    ~Environment()
    {
        for (const auto &[name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    // A copy would put the old values back a second time, perhaps over later changes.
    Q_DISABLE_COPY_MOVE(Environment)

private:
    QList<std::pair<const char *, QByteArray>> m_saved;
};

}

// Most tests come as a table of rows and a function that runs once for each. The platform
// functions get their command line, environment and probes from the row, so the results do not
// depend on the desktop the tests run on.
class PlatformLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void timeOfDayTextIsTheLocalesClockWithoutZone_data();
    void timeOfDayTextIsTheLocalesClockWithoutZone();
    void mingFontResolvesToAFreeFaceWithEveryGlyph();
    void menuWindowIsCentredFrameAndAllInTheFreePartOfTheScreen_data();
    void menuWindowIsCentredFrameAndAllInTheFreePartOfTheScreen();
    void gnomeAndPlasmaOnWaylandStartOnXwaylandUnlessThePlayerChose_data();
    void gnomeAndPlasmaOnWaylandStartOnXwaylandUnlessThePlayerChose();
    void fcitxWhereWaylandCannotReachIt_data();
    void fcitxWhereWaylandCannotReachIt();
    void glibLoopOnlyForTheGtkTheme_data();
    void glibLoopOnlyForTheGtkTheme();
    void systemTimeOfDayIsLocalWithMilliseconds();
    void systemTickCountIsTheSystemsMillisecondCounter();
    void userTimeOfDayTextIsTheCurrentClocksTime_data();
    void userTimeOfDayTextIsTheCurrentClocksTime();
};

// QtTest runs this once, before the first test, so the zone holds for all of them.
void PlatformLayer::initTestCase()
{
    // A zone eight hours east, written so that no zone database is needed:
    // the time of day must be local time, not UTC.
    qputenv("TZ", "TST-8");
    // Makes the C library take up the new zone. The sign in TZ counts westwards, so -8 lies east
    // of Greenwich: noon UTC is 20:00 here.
    tzset();
    Platform::prepareApplication();
}

void PlatformLayer::timeOfDayTextIsTheLocalesClockWithoutZone_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("German") << "de_DE" << "13:05:09";
    QTest::newRow("British") << "en_GB" << "13:05:09";
    QTest::newRow("American") << "en_US" << "1:05:09 PM";
    QTest::newRow("Taiwanese") << "zh_TW" << "下午1:05:09";
    // The units belong to the format, so the closing 秒 has to survive when the zone is taken off.
    QTest::newRow("Japanese") << "ja_JP" << "13時05分09秒";
    // Here the zone stands before the time in the locale's long format, so cutting it from the end
    // would not do.
    QTest::newRow("zone first") << "zh_CN" << "13:05:09";
}

void PlatformLayer::timeOfDayTextIsTheLocalesClockWithoutZone()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    FakeClock clock;
    // The 750 milliseconds must be dropped and not rounded: the text has to say second 9, not 10.
    clock.setTimeOfDay(13, 5, 9, 750);
    QString text = Platform::timeOfDayText(QLocale(locale));
    text.replace(QChar(0x202F), u' '); // some locales put a narrow space before AM/PM
    QCOMPARE(text, expected);
}

void PlatformLayer::mingFontResolvesToAFreeFaceWithEveryGlyph()
{
    // Points become pixels at 96 to the inch, whatever the screen: 18 * 96 / 72 = 24, and 15.75
    // gives 21.
    const QFont font = Platform::mingFont(18);
    QCOMPARE(font.pixelSize(), 24);
    QCOMPARE(Platform::mingFont(15.75).pixelSize(), 21);
    // The Ming face where it is (Windows), else one of its stand-ins.
    const QFontInfo info(font);
    // QFont keeps the family that was asked for, while QFontInfo tells the one really found. That
    // one must be the asked family or one of the substitutes registered for it.
    const QStringList faces = QStringList(font.family()) + QFont::substitutes(font.family());
    QVERIFY2(std::any_of(faces.cbegin(), faces.cend(), [&](const QString &face) { return info.family().startsWith(face, Qt::CaseInsensitive); }),
             qPrintable(info.family() + QStringLiteral(" not in ") + faces.join(u',')));
    const QString captions = QStringLiteral("屍體要復活嚕^^~時間：挑戰選擇秒鐘開始你已經次了下面ㄉ等來喲↓"
                                            "請在鍵盤上按一定到才能再壹讓結束今日著選單現輸入姓名");
    // Each of these characters fits in one UTF-16 unit, so going through the string by QChar tests
    // whole characters.
    const QFontMetrics metrics(font);
    for (const QChar c : captions)
        QVERIFY2(metrics.inFontUcs4(c.unicode()), qPrintable(QString(c)));
}

void PlatformLayer::menuWindowIsCentredFrameAndAllInTheFreePartOfTheScreen_data()
{
    QTest::addColumn<QMargins>("deviceFrame"); // left, top, right, bottom
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QRect>("available");
    // Where the client area's top left corner goes, inside the frame. With no frame that is (1280
    // - 324) / 2 = 478 and (1024 - 223) / 2 = 400.5, cut to 400.
    QTest::addColumn<QPoint>("client");
    // The menu window's client area is 324 x 223.
    QTest::newRow("no window manager") << QMargins() << 1.0 << QRect(0, 0, 1280, 1024) << QPoint(478, 400);
    // The frame makes the window 326 x 244. Centred, it starts at 477, 390; adding the left border
    // of 1 and the title bar of 20 gives 478, 410.
    QTest::newRow("openbox's frame") << QMargins(1, 20, 1, 1) << 1.0 << QRect(0, 0, 1280, 1024) << QPoint(478, 410);
    // The free part is 1004 high and starts at 20: (1004 - 244) / 2 = 380, plus 20 for the panel
    // and 20 for the title bar, is 420.
    QTest::newRow("a panel on top") << QMargins(1, 20, 1, 1) << 1.0 << QRect(0, 20, 1280, 1004) << QPoint(478, 420);
    // With 980 free the frame starts at 368 and the client area 20 lower, at 388.
    QTest::newRow("a panel at the bottom") << QMargins(1, 20, 1, 1) << 1.0 << QRect(0, 0, 1280, 980) << QPoint(478, 388);
    // The window is 332 x 257 with this frame. Across, (1232 - 332) / 2 = 450, plus 48 for the
    // panel and 4 for the border, is 502; down, 383.5 is cut to 383, and 30 more is 413.
    QTest::newRow("a panel on the left") << QMargins(4, 30, 4, 4) << 1.0 << QRect(48, 0, 1232, 1024) << QPoint(502, 413);
    // 1280 x 1024 device pixels at 1.5 are 853 x 683 of Qt's; the frame is
    // given in device pixels, 2 of them a logical 1.
    QTest::newRow("scaled by 1.5") << QMargins(2, 30, 2, 2) << 1.5 << QRect(0, 0, 853, 683) << QPoint(264, 239);
    // Halved, the frame is 1, 20, 1, 1, so the window is again 326 x 244. That gives 157 + 1 = 158
    // across and 126 + 16 + 20 = 162 down.
    QTest::newRow("scaled by 2, panel on top")
        << QMargins(2, 40, 2, 2) << 2.0 << QRect(0, 16, 640, 496) << QPoint(158, 162);
}

void PlatformLayer::menuWindowIsCentredFrameAndAllInTheFreePartOfTheScreen()
{
    QFETCH(QMargins, deviceFrame);
    QFETCH(qreal, scale);
    QFETCH(QRect, available);
    QFETCH(QPoint, client);
    // The calculation needs no window, so frames and scales that the test machine does not have
    // can be tried as plain numbers.
    QCOMPARE(WindowManager::centredClientPosition(QSize(324, 223), deviceFrame, scale, available), client);
}

void PlatformLayer::gnomeAndPlasmaOnWaylandStartOnXwaylandUnlessThePlayerChose_data()
{
    QTest::addColumn<QByteArray>("session");   // XDG_SESSION_TYPE
    QTest::addColumn<QByteArray>("desktop");   // XDG_CURRENT_DESKTOP
    QTest::addColumn<QByteArray>("chosen");    // QT_QPA_PLATFORM, if set
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<bool>("xReachable");
    // An empty result means that no platform is put forward.
    QTest::addColumn<QByteArray>("platform");
    // A null value, which makes Environment unset the variable; an empty one would leave it set.
    const QByteArray unset;
    QTest::newRow("GNOME on Wayland") << QByteArray("wayland") << QByteArray("GNOME") << unset << QByteArrayList()
                                      << true << QByteArray("xcb");
    // The variable is a list separated by colons, so GNOME must be found behind another name as
    // well.
    QTest::newRow("Ubuntu's GNOME") << QByteArray("wayland") << QByteArray("ubuntu:GNOME") << unset
                                    << QByteArrayList() << true << QByteArray("xcb");
    // Without a reachable X server, xcb could not start, so nothing is picked.
    QTest::newRow("GNOME, no X server") << QByteArray("wayland") << QByteArray("GNOME") << unset << QByteArrayList()
                                        << false << QByteArray();
    QTest::newRow("GNOME, the player's variable") << QByteArray("wayland") << QByteArray("GNOME")
                                                  << QByteArray("wayland") << QByteArrayList() << true << QByteArray();
    // This row and the next cover both spellings Qt accepts: one dash with the value as the next
    // argument, and two dashes with the value after an equals sign.
    QTest::newRow("GNOME, the player's -platform") << QByteArray("wayland") << QByteArray("GNOME") << unset
                                                   << QByteArrayList{"-platform", "wayland"} << true << QByteArray();
    QTest::newRow("GNOME, --platform=") << QByteArray("wayland") << QByteArray("GNOME") << unset
                                        << QByteArrayList{"--platform=wayland"} << true << QByteArray();
    // Already an X11 session, so there is nothing to change.
    QTest::newRow("GNOME on X11") << QByteArray("x11") << QByteArray("GNOME") << unset << QByteArrayList() << true
                                  << QByteArray();
    QTest::newRow("Plasma on Wayland") << QByteArray("wayland") << QByteArray("KDE") << unset << QByteArrayList()
                                       << true << QByteArray("xcb");
    QTest::newRow("Plasma, no X server") << QByteArray("wayland") << QByteArray("KDE") << unset << QByteArrayList()
                                         << false << QByteArray();
    QTest::newRow("Plasma, the player's variable") << QByteArray("wayland") << QByteArray("KDE")
                                                   << QByteArray("wayland") << QByteArrayList() << true << QByteArray();
    QTest::newRow("Plasma on X11") << QByteArray("x11") << QByteArray("KDE") << unset << QByteArrayList() << true
                                   << QByteArray();
    // Being on Wayland is not enough; this desktop is not one of the two that are moved to
    // Xwayland.
    QTest::newRow("sway") << QByteArray("wayland") << QByteArray("sway") << unset << QByteArrayList() << true
                          << QByteArray();
}

void PlatformLayer::gnomeAndPlasmaOnWaylandStartOnXwaylandUnlessThePlayerChose()
{
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, desktop);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArrayList, args);
    QFETCH(bool, xReachable);
    QFETCH(QByteArray, platform);
    // Needs a name: an unnamed object would be destroyed at the end of this statement and put the
    // old values back before the call. WAYLAND_DISPLAY is unset so that the session type alone
    // says whether this is Wayland.
    const Environment environment({{"XDG_SESSION_TYPE", session},
                                   {"XDG_CURRENT_DESKTOP", desktop},
                                   {"WAYLAND_DISPLAY", QByteArray()},
                                   {"QT_QPA_PLATFORM", chosen}});
    CommandLine line(args);
    bool asked = false;
    // The X server check is handed over as a function, which lets the test see whether it was
    // called. An answer of xcb given without asking would fail below.
    const QByteArray picked = Platform::preferredPlatform(line.argc(), line.argv(), [&] {
        asked = true;
        return xReachable;
    });
    QCOMPARE(picked, platform);
    // Only where it matters is the X server asked for.
    if (!picked.isEmpty())
        QVERIFY(asked);
}

void PlatformLayer::fcitxWhereWaylandCannotReachIt_data()
{
    QTest::addColumn<QByteArray>("platform");  // QT_QPA_PLATFORM, if set
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("display");   // WAYLAND_DISPLAY, if set
    QTest::addColumn<QByteArray>("module");    // QT_IM_MODULE, if set
    QTest::addColumn<QByteArray>("modules");   // QT_IM_MODULES, if set
    QTest::addColumn<QByteArray>("modifiers"); // XMODIFIERS, if set
    QTest::addColumn<QByteArray>("gtk");       // GTK_IM_MODULE, if set
    QTest::addColumn<bool>("textInputV3");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray unset;
    const QByteArray wl("wayland-1");
    const QByteArray fcitx("@im=fcitx");
    QTest::newRow("sway, the player's wayland")
        << QByteArray("wayland") << QByteArrayList() << wl << unset << unset << fcitx << unset
        << false << true << QByteArray("fcitx");
    // No platform is named, so the Wayland display alone has to show which one Qt would take.
    QTest::newRow("sway, Qt's own choice")
        << unset << QByteArrayList() << wl << unset << unset << fcitx << unset
        << false << true << QByteArray("fcitx");
    // Neither variable points to Wayland here; the command line does it alone.
    QTest::newRow("-platform wayland")
        << unset << QByteArrayList{"-platform", "wayland"} << unset << unset << unset << fcitx << unset
        << false << true << QByteArray("fcitx");
    // The platform variable may list several, and the first one counts; the variant name after the
    // dash is still Wayland. The fcitx5 spelling also leads to the module named fcitx.
    QTest::newRow("wayland-egl, then xcb")
        << QByteArray("wayland-egl;xcb") << QByteArrayList() << wl << unset << unset << QByteArray("@im=fcitx5") << unset
        << false << true << QByteArray("fcitx");
    QTest::newRow("GTK's variable alone")
        << QByteArray("wayland") << QByteArrayList() << wl << unset << unset << unset << QByteArray("fcitx")
        << false << true << QByteArray("fcitx");
    // When text-input v3 is there, Wayland's own way works and nothing needs to be set.
    QTest::newRow("text-input v3 reaches it")
        << QByteArray("wayland") << QByteArrayList() << wl << unset << unset << fcitx << unset
        << true << true << QByteArray();
    QTest::newRow("the player's QT_IM_MODULE")
        << QByteArray("wayland") << QByteArrayList() << wl << QByteArray("ibus") << unset << fcitx << unset
        << false << true << QByteArray();
#ifndef Q_OS_WIN // where setting a variable empty takes it away
    // Set to nothing is still a choice, unlike not set at all, so it must be left alone.
    QTest::newRow("the player's empty QT_IM_MODULE")
        << QByteArray("wayland") << QByteArrayList() << wl << QByteArray("") << unset << fcitx << unset
        << false << true << QByteArray();
#endif
    QTest::newRow("the player's QT_IM_MODULES")
        << QByteArray("wayland") << QByteArrayList() << wl << unset << QByteArray("wayland;ibus") << fcitx << unset
        << false << true << QByteArray();
    QTest::newRow("another input method")
        << QByteArray("wayland") << QByteArrayList() << wl << unset << unset << QByteArray("@im=ibus") << QByteArray("ibus")
        << false << true << QByteArray();
    QTest::newRow("no input method")
        << QByteArray("wayland") << QByteArrayList() << wl << unset << unset << unset << unset
        << false << true << QByteArray();
    // Naming a module that is not installed would not help, so nothing is picked, though all else
    // matches the first row.
    QTest::newRow("fcitx's Qt input context missing")
        << QByteArray("wayland") << QByteArrayList() << wl << unset << unset << fcitx << unset
        << false << false << QByteArray();
    // A Wayland display is there too, but the named platform is what counts, and it is not
    // Wayland.
    QTest::newRow("through Xwayland")
        << QByteArray("xcb") << QByteArrayList() << wl << unset << unset << fcitx << unset
        << false << true << QByteArray();
    // The command line outranks the variable, as it does in Qt itself.
    QTest::newRow("-platform xcb over the variable")
        << QByteArray("wayland") << QByteArrayList{"-platform=xcb"} << wl << unset << unset << fcitx << unset
        << false << true << QByteArray();
    QTest::newRow("X11 session")
        << unset << QByteArrayList() << unset << unset << unset << fcitx << unset
        << false << true << QByteArray();
}

void PlatformLayer::fcitxWhereWaylandCannotReachIt()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArrayList, args);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, module);
    QFETCH(QByteArray, modules);
    QFETCH(QByteArray, modifiers);
    QFETCH(QByteArray, gtk);
    QFETCH(bool, textInputV3);
    QFETCH(bool, installed);
    QFETCH(QByteArray, expected);
    // The session type is unset, so the rows decide through the platform, the arguments and
    // WAYLAND_DISPLAY alone, whatever session the tests run in.
    const Environment environment({{"QT_QPA_PLATFORM", platform},
                                   {"XDG_SESSION_TYPE", QByteArray()},
                                   {"WAYLAND_DISPLAY", display},
                                   {"QT_IM_MODULE", module},
                                   {"QT_IM_MODULES", modules},
                                   {"XMODIFIERS", modifiers},
                                   {"GTK_IM_MODULE", gtk}});
    CommandLine line(args);
    QCOMPARE(Platform::preferredInputMethod(line.argc(), line.argv(), textInputV3, [&] { return installed; }),
             expected);
}

void PlatformLayer::glibLoopOnlyForTheGtkTheme_data()
{
    QTest::addColumn<QByteArray>("desktop");   // XDG_CURRENT_DESKTOP
    QTest::addColumn<QByteArray>("theme");     // QT_QPA_PLATFORMTHEME, if set
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<bool>("gtkInstalled");
    QTest::addColumn<bool>("needed");
    const QByteArray unset;
    // Two things must agree: the GTK theme would be chosen, by desktop or by request, and it is
    // installed. The next row takes away the second.
    QTest::newRow("GNOME, GTK theme installed") << QByteArray("GNOME") << unset << QByteArrayList() << true << true;
    QTest::newRow("GNOME, no GTK theme") << QByteArray("GNOME") << unset << QByteArrayList() << false << false;
    QTest::newRow("Ubuntu's GNOME") << QByteArray("ubuntu:GNOME") << unset << QByteArrayList() << true << true;
    QTest::newRow("Xfce") << QByteArray("XFCE") << unset << QByteArrayList() << true << true;
    QTest::newRow("KDE") << QByteArray("KDE") << unset << QByteArrayList() << true << false;
    QTest::newRow("no desktop named") << QByteArray() << unset << QByteArrayList() << true << false;
    // A theme asked for by name overrules the desktop in both directions: here it brings GTK to
    // KDE, and in the next row it takes it away from GNOME.
    QTest::newRow("GTK theme asked for") << QByteArray("KDE") << QByteArray("gtk3") << QByteArrayList() << true
                                         << true;
    QTest::newRow("another theme asked for, on GNOME") << QByteArray("GNOME") << QByteArray("xdgdesktopportal")
                                                       << QByteArrayList() << true << false;
    QTest::newRow("-platformtheme gtk3") << QByteArray("sway") << unset << QByteArrayList{"-platformtheme", "gtk3"}
                                         << true << true;
    // The argument names a theme other than gtk3, so the loop is not needed even though the
    // desktop is GNOME.
    QTest::newRow("--platformtheme=gnome on GNOME") << QByteArray("GNOME") << unset
                                                    << QByteArrayList{"--platformtheme=gnome"} << true << false;
}

void PlatformLayer::glibLoopOnlyForTheGtkTheme()
{
    QFETCH(QByteArray, desktop);
    QFETCH(QByteArray, theme);
    QFETCH(QByteArrayList, args);
    QFETCH(bool, gtkInstalled);
    QFETCH(bool, needed);
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    if (theme.isNull())
        qunsetenv("QT_QPA_PLATFORMTHEME");
    else
        qputenv("QT_QPA_PLATFORMTHEME", theme);
    CommandLine line(args);
    const bool answer = Platform::needsGlibLoop(line.argc(), line.argv(), [&] { return gtkInstalled; });
    // Cleared before the comparison, because a failing QCOMPARE returns at once and would leave
    // the row's values set for whatever runs next.
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QCOMPARE(answer, needed);
}

void PlatformLayer::systemTimeOfDayIsLocalWithMilliseconds()
{
    // Between two readings of Qt's local time within one second, the clock
    // must fall between them to the millisecond: a reading in whole
    // seconds, in UTC or in other units falls outside.
    SystemClock clock;
    // Readings come microseconds apart, so a whole millisecond can pass
    // before one falls off a whole second: try for up to three seconds.
    QElapsedTimer trying;
    trying.start();
    while (trying.elapsed() < 3000) {
        // The reading under test is taken between two of Qt's, so it has to lie between them
        // however slowly the machine runs.
        const int before = QTime::currentTime().msecsSinceStartOfDay();
        const double seconds = clock.secondsSinceMidnight();
        const int after = QTime::currentTime().msecsSinceStartOfDay();
        // In such pairs a clock that gives whole seconds could pass by luck: with before at
        // 47109000 ms, a reading of 47109 s fits. With before at 47109250 the same reading is too
        // early and is caught. Midnight, where the count drops back to 0, is skipped by the same
        // test.
        if (before / 1000 != after / 1000 || before % 1000 == 0)
            continue; // a second boundary, or a whole second, in between
        // The small allowance, in milliseconds, covers the rounding of the floating-point product.
        QVERIFY2(seconds * 1000 >= before - 1e-6 && seconds * 1000 <= after + 1e-6,
                 qPrintable(QStringLiteral("%1 s between %2 and %3 ms").arg(seconds, 0, 'f', 3).arg(before).arg(after)));
        return;
    }
    QFAIL("no two readings within one second, off a whole second, in three seconds");
}

void PlatformLayer::systemTickCountIsTheSystemsMillisecondCounter()
{
    // The counter falls between two readings of the system's own: on
    // Windows GetTickCount itself; elsewhere the monotonic clock that Qt's
    // elapsed timer reads, in milliseconds cut to 32 bits. Any other
    // counter, or another unit, falls outside.
    SystemClock clock;
#ifdef Q_OS_WIN
    // This counter moves in steps of several milliseconds, so all three readings may be equal; the
    // check allows that.
    const quint32 before = GetTickCount();
    const quint32 ticks = clock.tickCount();
    const quint32 after = GetTickCount();
#else
    QElapsedTimer reading;
    // Starting the timer stores the present moment, and msecsSinceReference() then gives that
    // moment on the clock's own scale, not the time passed since.
    reading.start();
    const quint32 before = quint32(reading.msecsSinceReference());
    const quint32 ticks = clock.tickCount();
    // Started again to take a second, later reading; without this, after would equal before.
    reading.start();
    // Cut to 32 bits like the first reading. Should the count wrap, with before at 4294967294,
    // ticks at 1 and after at 3, the differences are 3 and 5 and the check still holds.
    const quint32 after = quint32(reading.msecsSinceReference());
#endif
    // Differences of 32-bit counts, so a wrap in between changes nothing.
    QVERIFY2(quint32(ticks - before) <= quint32(after - before),
             qPrintable(QStringLiteral("%1 against %2 ... %3").arg(ticks).arg(before).arg(after)));
}

void PlatformLayer::userTimeOfDayTextIsTheCurrentClocksTime_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::newRow("afternoon") << 13 << 5 << 9;
    // The hour that a 12-hour format writes as 12 and a 24-hour one as 0 or 00.
    QTest::newRow("midnight") << 0 << 0 << 0;
    QTest::newRow("last second") << 23 << 59 << 59;
}

void PlatformLayer::userTimeOfDayTextIsTheCurrentClocksTime()
{
    // Whatever format the player set, it is the time the waits see, with
    // its minutes and seconds, and no date.
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    FakeClock clock;
    // At 999 milliseconds any rounding up would show: the last row would turn from 23:59:59 into
    // the next day.
    clock.setTimeOfDay(hour, minute, second, 999);
    const QString text = Platform::timeOfDayText();
    // Hour 0 becomes 12 and 13 becomes 1, while 12 stays 12.
    const QString hours12 = QString::number(hour % 12 == 0 ? 12 : hour % 12);
    // For 13:05:09 this becomes (0?13|0?1|13)\D05\D09(\D|$): the hour in either form, then two
    // digits each for minutes and seconds, with any single non-digit between. It is not tied to
    // the start, so a day-half word may stand on either side.
    const QRegularExpression time(QStringLiteral("(0?%1|0?%2|%3)\\D%4\\D%5(\\D|$)")
                                      .arg(hour)
                                      .arg(hours12, QString::number(hour).rightJustified(2, u'0'))
                                      .arg(minute, 2, 10, QChar(u'0'))
                                      .arg(second, 2, 10, QChar(u'0')));
    QVERIFY2(time.match(text).hasMatch(), qPrintable(text + QStringLiteral(" ~ ") + time.pattern()));
    // Looks for the real current year, since a date slipped into the text would most likely bring
    // it along.
    QVERIFY2(!text.contains(QString::number(QDate::currentDate().year())), qPrintable(text));
}

// The font test needs the QApplication that this main() creates before the tests run.
QTEST_MAIN(PlatformLayer)
#include "platformlayer.moc"
