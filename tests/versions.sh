#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's changelog names the version and its date (CMake reads them
# and gives them here); the metainfo's newest release and both manual pages
# must name the same, and the date must not lie in the future.
#   versions.sh SOURCE_DIR VERSION DATE
set -euo pipefail
source=$1 version=${2-} stamp=${3-}
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -n "$version" ] && [ -n "$stamp" ] || fail "usage: versions.sh SOURCE_DIR VERSION DATE, the changelog's"
day=$(date -u -d "$stamp" +%F)
[ "$(date -u -d "$stamp" +%s)" -le "$(date -u +%s)" ] || fail "the changelog's date $stamp lies in the future"

release=$(grep -m 1 -o '<release [^>]*>' "$source/data/org.quorvel.Quorvel.metainfo.xml")
[ "$release" = "<release version=\"$version\" date=\"$day\">" ] \
    || fail "metainfo's newest release is $release, the changelog's $version of $day"
for page in "$source/data/man/quorvel.6" "$source/data/man/zh_TW/quorvel.6"; do
    grep -q "^\.TH QUORVEL 6 $day \"Quorvel $version\" " "$page" \
        || fail "$(grep '^\.TH' "$page") in ${page#"$source"/}, the changelog's $version of $day"
done
echo "PASS: version $version of $day in the changelog, the metainfo and both manual pages"
