// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/rules/application.h"

#include "platform/reading/announcer.h"
#include "platform/reading/textbox.h"
#include "platform/windowing/windowmanager.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <algorithm>
#include <cmath>

namespace {

const QString MingFace = QStringLiteral("新細明體");

}

namespace Platform {

QByteArray preferredPlatform(int argc, char *argv[], const std::function<bool()> &xServerReachable)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return {};
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform" || arg.startsWith("-platform=") || arg.startsWith("--platform="))
            return {};
    }
    const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QByteArrayList desktops = qgetenv("XDG_CURRENT_DESKTOP").toLower().split(':');
    if (wayland && desktops.contains("gnome") && xServerReachable())
        return "xcb";
    return {};
}

bool needsGlibLoop(int argc, char *argv[], const std::function<bool()> &gtkThemeInstalled)
{
    QByteArray theme = qgetenv("QT_QPA_PLATFORMTHEME");
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if ((arg == "-platformtheme" || arg == "--platformtheme") && i + 1 < argc)
            theme = argv[i + 1];
        else if (arg.startsWith("-platformtheme=") || arg.startsWith("--platformtheme="))
            theme = arg.mid(arg.indexOf('=') + 1);
    }
    if (!theme.isEmpty())
        return theme.toLower().contains("gtk");
    // The desktops on which Qt tries its GTK theme first.
    static const QByteArrayList gtkDesktops = {"GNOME", "X-CINNAMON", "UNITY", "MATE", "XFCE", "LXDE"};
    const QByteArrayList desktops = qgetenv("XDG_CURRENT_DESKTOP").toUpper().split(':');
    const bool gtkDesktop = std::any_of(desktops.cbegin(), desktops.cend(),
                                        [](const QByteArray &d) { return gtkDesktops.contains(d); });
    return gtkDesktop && gtkThemeInstalled();
}

void prepareToolkit(int argc, char *argv[])
{
    const QByteArray platform = preferredPlatform(argc, argv, WindowManager::xServerReachable);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);

    // Qt's own event dispatcher wakes the game less often than GLib's: it
    // is used unless a GTK theme needs GLib's. A player's own setting, even
    // empty (GLib's), stands.
    const auto gtkThemeInstalled = [] {
        QStringList dirs = qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        dirs.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
        return std::any_of(dirs.cbegin(), dirs.cend(), [](const QString &dir) {
            return QFileInfo::exists(dir + QLatin1String("/platformthemes/libqgtk3.so"));
        });
    };
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB") && !needsGlibLoop(argc, argv, gtkThemeInstalled))
        qputenv("QT_NO_GLIB", "1");

    // Measured in a real X server: with shared memory every repaint waits
    // for the server to say it has read the last one, a reply and a wake-up
    // per frame; sending a frame's 75 KB over the socket costs the game less.
    // A player's own setting stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

void prepareApplication()
{
    // The game speaks only Chinese, whatever the locale.
    auto *translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;

    // The Ming face the layout was drawn for is not free: Windows has it
    // (and MingLiU) only with its Traditional Chinese fonts, a Windows in
    // another language may not, and every Windows 10 and 11 has JhengHei.
    // After them the free faces, so that no character is ever a box.
    QStringList standIns;
#ifdef Q_OS_WIN
    standIns << QStringLiteral("PMingLiU") << QStringLiteral("細明體") << QStringLiteral("MingLiU")
             << QStringLiteral("微軟正黑體") << QStringLiteral("Microsoft JhengHei");
#endif
    standIns << QStringLiteral("AR PL UMing TW") << QStringLiteral("Noto Serif CJK TC")
             << QStringLiteral("Noto Sans CJK TC");
    QFont::insertSubstitutions(MingFace, standIns);
    standIns.removeAll(QStringLiteral("PMingLiU"));
    QFont::insertSubstitutions(QStringLiteral("PMingLiU"), standIns);

    // Qt passes no widget's font on to the popups and dialogs it opens.
    QApplication::setFont(mingFont(DialogFontPoints));

    // WM_CLASS is the application name; the desktop entry's StartupWMClass says the same.
    QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvel.Quorvel"));
    QIcon builtIn;
    for (int size : {48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/%1/org.quorvel.Quorvel.png").arg(size));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.quorvel.Quorvel"), builtIn));

    // What a screen reader hears from the platform's own controls.
    Announcer::installAccessibility();
    TextBox::installAccessibility();
}

QFont mingFont(double points, bool bold)
{
    QFont font(MingFace);
    font.setStyleHint(QFont::Serif);
    // Pixels rather than points: the sizes are points at 96 dpi, like the
    // twips of the layout, whatever dpi the screen reports.
    font.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    font.setBold(bold);
    return font;
}

}
