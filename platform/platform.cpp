// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/platform.h"
#include "platform/clock.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTime>
#include <QTranslator>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Platform {

void prepareToolkit()
{
    // Measured in a real X server: with shared memory every repaint waits
    // for the server to say it has read the last one, a reply and a wake-up
    // per frame; sending a frame's 75 KB over the socket costs the game less.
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

    // Qt passes no widget's font on to the popups and dialogs it opens.
    QApplication::setFont(mingFont(9));

    // WM_CLASS is the application name; the desktop entry's StartupWMClass says the same.
    QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvel.Quorvel"));
    QIcon builtIn;
    for (int size : {48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/%1/org.quorvel.Quorvel.png").arg(size));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.quorvel.Quorvel"), builtIn));
}

void PumpEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void EndProgram()
{
    std::fflush(nullptr);
    // Not exit(): static destructors would run while suspended handlers
    // still hold the stack, and nothing here has anything to save.
    std::_Exit(0);
}

QFont mingFont(double points, bool bold)
{
    static const bool substituted = [] {
        // The Ming face the layout was drawn for is not free; these are.
        const QStringList free = {QStringLiteral("AR PL UMing TW"),
                                  QStringLiteral("Noto Serif CJK TC"),
                                  QStringLiteral("Noto Sans CJK TC")};
        QFont::insertSubstitutions(QStringLiteral("新細明體"), free);
        QFont::insertSubstitutions(QStringLiteral("PMingLiU"), free);
        return true;
    }();
    Q_UNUSED(substituted);

    QFont font(QStringLiteral("新細明體"));
    font.setStyleHint(QFont::Serif);
    // Pixels rather than points: the sizes are points at 96 dpi, like the
    // twips of the layout, whatever dpi the screen reports.
    font.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    font.setBold(bold);
    return font;
}

QString clockFormat(const QString &format)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (quoted) {
            out += c;
        } else if (c == u'B') {
            // Qt takes CLDR's day period "B" (zh_TW: 下午) as a literal letter;
            // its own AM/PM field gives the same words.
            while (i + 1 < format.size() && format.at(i + 1) == u'B')
                ++i;
            out += QStringLiteral("AP");
        } else if (c != u't') {
            out += c;
        }
    }
    out.remove(QStringLiteral("()"));
    out.remove(QStringLiteral("[]"));
    out = out.trimmed();
    while (out.contains(QStringLiteral("  ")))
        out.replace(QStringLiteral("  "), QStringLiteral(" "));
    return out;
}

QString timeOfDayText(const QLocale &locale)
{
    const double seconds = Clock::current().secondsSinceMidnight();
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::floor(seconds * 1000.0)) % 86400000);
    return locale.toString(time, clockFormat(locale.timeFormat(QLocale::LongFormat)));
}

}
