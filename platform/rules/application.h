// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_APPLICATION_H
#define QUORVEL_APPLICATION_H

#include <QByteArray>
#include <QFont>

#include <functional>

// Setting the application up for the game's windows, and the units and
// face their layouts are given in.
namespace Platform {

// The size of the text of every control without a size of its own.
constexpr double DialogFontPoints = 9;

// The platform to start on where the player has chosen none (neither
// QT_QPA_PLATFORM nor -platform): X11, through Xwayland, in a GNOME or KDE
// Plasma Wayland session, where only X11 lets the menu window refuse a
// move; otherwise none, and Qt takes the session's own.
QByteArray preferredPlatform(int argc, char *argv[], const std::function<bool()> &xServerReachable);

// The input method to start with where the player has chosen none
// (QT_IM_MODULE, QT_IM_MODULES): fcitx's own input context, natively on
// Wayland, in a session set up for fcitx5 (XMODIFIERS, GTK_IM_MODULE) with
// its Qt input context installed, where Qt's Wayland plugin cannot reach
// it (no text-input v3); otherwise none, and Qt takes its own.
QByteArray preferredInputMethod(int argc, char *argv[], bool textInputV3, const std::function<bool()> &fcitxInstalled);

// Whether something Qt would load needs GLib's event loop under Qt's: the
// GTK platform theme, asked for (QT_QPA_PLATFORMTHEME, -platformtheme) or
// picked by Qt itself on a GTK-based desktop where it is installed.
// Nothing else the game loads does (input methods and accessibility talk
// D-Bus through Qt).
bool needsGlibLoop(int argc, char *argv[], const std::function<bool()> &gtkThemeInstalled);

// Chooses how the toolkit draws and waits, before the application is made.
void prepareToolkit(int argc, char *argv[]);

// Every one-time global setting the game makes, in one place, once the
// application exists: every text that Qt itself draws in Traditional
// Chinese; the free faces that stand in for the Ming face, which is then
// the font of every window, popup and dialog; the game's icon; and the
// names by which a desktop matches the windows to the game's entry; and
// how the announcer and the text boxes reach screen readers.
void prepareApplication();

// Window layouts are given in twips; 15 twips make one pixel at 96 dpi.
constexpr int twips(int t) { return t / 15; }

// The Ming typeface the captions are set in, at a size in points of 96 dpi.
QFont mingFont(double points, bool bold = false);

}

#endif
