// SPDX-License-Identifier: GPL-3.0-or-later
// X11 and Wayland: a key's place is its XKB key code.
#include "platform/typing/keycode.h"

#include <QChar>
#include <QKeyEvent>

namespace {

// The letters of a US keyboard by X11 key code (evdev's code plus 8, which
// both Qt's X11 and its Wayland platform report as the native scan code).
constexpr int FirstRow = 24, SecondRow = 38, ThirdRow = 52;
constexpr char Rows[3][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};

int usLetterAt(quint32 scanCode)
{
    const int rows[] = {FirstRow, SecondRow, ThirdRow};
    for (int r = 0; r < 3; ++r) {
        const int column = int(scanCode) - rows[r];
        if (column >= 0 && column < 10 && Rows[r][column] != '\0')
            return Rows[r][column];
    }
    return 0;
}

}

namespace Platform {

int keyCode(const QKeyEvent &event)
{
    const int key = event.key();
    // Qt names a letter of another script by its code point, above Latin-1's.
    if (key > 0xFF && key <= 0x10FFFF && QChar::isLetter(char32_t(key))) {
        if (const int letter = usLetterAt(event.nativeScanCode()))
            return letter;
    }
    return key;
}

}
