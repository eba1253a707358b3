// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_KEYCODE_H
#define QUORVEL_KEYCODE_H

class QKeyEvent;

namespace Platform {

// The key code the handlers know a key by (65 for A): a letter key is its
// Latin letter in every layout. Under a layout whose letters are not Latin
// (Russian, Greek …) that is the letter a US keyboard has in its place, so
// the key that types ф counts as A; under a Latin layout it is the letter
// the key types, so on a French keyboard the key labelled A is A. Windows
// says so itself with the virtual-key code (keycodewin32.cpp); on X11 and
// Wayland the key's place is read from its XKB key code (keycodexkb.cpp).
int keyCode(const QKeyEvent &event);

}

#endif
