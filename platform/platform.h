// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLATFORM_H
#define PLATFORM_H

#include <QFont>
#include <QLocale>
#include <QString>

// What the windows need from the toolkit beyond plain Qt.
namespace Platform {

// Chooses how the toolkit draws, before the application is made.
void prepareToolkit();

// Readies the application for the game's windows: every text that Qt
// itself draws in Traditional Chinese, the Ming face as the font of every
// window, popup and dialog, the game's icon, and the names by which a
// desktop matches the windows to the game's entry.
void prepareApplication();

// Dispatches every event already waiting, each to its end, then returns.
void PumpEvents();

// Ends the program at once from any depth of nested handlers: no handler
// suspended in a wait ever resumes. Exit status 0.
[[noreturn]] void EndProgram();

// Window layouts are given in twips; 15 twips make one pixel at 96 dpi.
constexpr int twips(int t) { return t / 15; }

// The Ming typeface the captions are set in, at a size in points of 96 dpi.
QFont mingFont(double points, bool bold = false);

// The time of day of the current clock as the locale writes it, with
// hours, minutes and seconds but neither date nor time zone.
QString timeOfDayText(const QLocale &locale = QLocale());

// A locale's long time format made fit for a clock: time-zone fields
// removed, and day periods Qt cannot write turned into AM/PM.
QString clockFormat(const QString &format);

}

#endif
