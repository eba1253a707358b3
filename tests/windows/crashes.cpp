// SPDX-License-Identifier: GPL-3.0-or-later
// Ends with an unhandled access violation, as a crashing test would: the
// runner under Wine must hand on its status, never 0.
#include <windows.h>

int main()
{
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}
