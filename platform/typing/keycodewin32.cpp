// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: a letter key's virtual-key code is already what the handlers
// want. Latin layouts give the letter the key types (VK_A for the key
// labelled A on a French keyboard); the others give the US letter in the
// key's place (VK_A for the key that types ф).
#include "platform/typing/keycode.h"

#include <QKeyEvent>

namespace Platform {

int keyCode(const QKeyEvent &event)
{
    const quint32 virtualKey = event.nativeVirtualKey();
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return int(virtualKey);
    // Keys that Windows did not type (a synthesised event has no virtual
    // key) go by Qt's name for them.
    return event.key();
}

}
