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
#include <QVersionNumber>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString MingFace = QStringLiteral("新細明體");

}

namespace Platform {

namespace {

// The platform the player chose (-platform, which Qt takes before
// QT_QPA_PLATFORM, or QT_QPA_PLATFORM), or none.
std::optional<QByteArray> chosenPlatform(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform")
            return i + 1 < argc ? QByteArray(argv[i + 1]) : QByteArray();
        if (arg.startsWith("-platform=") || arg.startsWith("--platform="))
            return arg.mid(arg.indexOf('=') + 1);
    }
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return qgetenv("QT_QPA_PLATFORM");
    return std::nullopt;
}

// Where Qt, left to itself, tries Wayland first.
bool waylandSession()
{
    return qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool pluginInstalled(const QString &file)
{
    QStringList dirs = qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    dirs.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    return std::any_of(dirs.cbegin(), dirs.cend(),
                       [&](const QString &dir) { return QFileInfo::exists(dir + QLatin1Char('/') + file); });
}

}

QByteArray preferredPlatform(int argc, char *argv[], const std::function<bool()> &xServerReachable)
{
    if (chosenPlatform(argc, argv))
        return {};
    const QByteArrayList desktops = qgetenv("XDG_CURRENT_DESKTOP").toLower().split(':');
    const bool keepsRulesOnlyOnX11 = desktops.contains("gnome") || desktops.contains("kde");
    if (waylandSession() && keepsRulesOnlyOnX11 && xServerReachable())
        return "xcb";
    return {};
}

QByteArray preferredInputMethod(int argc, char *argv[], bool textInputV3, const std::function<bool()> &fcitxInstalled)
{
    if (qEnvironmentVariableIsSet("QT_IM_MODULE") || qEnvironmentVariableIsSet("QT_IM_MODULES"))
        return {};
    const std::optional<QByteArray> platform = chosenPlatform(argc, argv);
    const bool wayland = platform ? platform->split(';').constFirst().startsWith("wayland") : waylandSession();
    if (!wayland || textInputV3)
        return {};
    // What a session set up for fcitx5 tells its programs, X11's and GTK's.
    const QByteArray modifiers = qgetenv("XMODIFIERS");
    const QByteArray gtk = qgetenv("GTK_IM_MODULE");
    const bool fcitxSession = modifiers == "@im=fcitx" || modifiers == "@im=fcitx5" || gtk == "fcitx"
        || gtk == "fcitx5";
    return fcitxSession && fcitxInstalled() ? QByteArray("fcitx") : QByteArray();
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

    // Qt's Wayland plugin before 6.7 speaks text-input v1 and v2 alone,
    // and sway offers only v3: fcitx5 is reached over D-Bus instead, by its
    // own input context, unless the player chose one.
    const QByteArray inputMethod =
        preferredInputMethod(argc, argv, QLibraryInfo::version() >= QVersionNumber(6, 7), [] {
            return pluginInstalled(QStringLiteral("platforminputcontexts/libfcitx5platforminputcontextplugin.so"));
        });
    if (!inputMethod.isEmpty())
        qputenv("QT_IM_MODULE", inputMethod);

    // Qt's own event dispatcher wakes the game less often than GLib's: it
    // is used unless a GTK theme needs GLib's. A player's own setting, even
    // empty (GLib's), stands.
    const auto gtkThemeInstalled = [] { return pluginInstalled(QStringLiteral("platformthemes/libqgtk3.so")); };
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
