#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a cross-built program under Wine.
exec wine "$@"
