#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A program that crashes under the tests' runner ends the run with the
# crash's status (0xC0000005's low byte), as ctest must see a crashed test.
#   crashstatus.sh WINE_SH CRASHES_EXE
set -uo pipefail
"$1" "$2"
status=$?
if [ "$status" -ne 5 ]; then
    echo "FAIL: a crash under $1 ended with status $status, not 5" >&2
    exit 1
fi
echo "PASS: a crash ends with status $status"
