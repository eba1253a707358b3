#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests that drive the game from outside (ctest label "outside")
# again and again, as the test command runs them (all at once, one per core),
# but pinned to a few cores, to find what fails or wobbles on a small machine:
#   bash tools/outsideruns.sh [-n RUNS] [-c CPUS] [BUILD_DIR]
# RUNS defaults to 10, CPUS (a taskset list) to 0,1, BUILD_DIR to build. Each
# run's output goes to BUILD_DIR/outside-runs/N.log; a line per run says what
# failed. Stops at nothing: every run is made, and it fails if any failed.
set -euo pipefail
runs=10 cpus=0,1
while getopts n:c: opt; do
    case $opt in
        n) runs=$OPTARG ;;
        c) cpus=$OPTARG ;;
        *) echo "usage: bash tools/outsideruns.sh [-n RUNS] [-c CPUS] [BUILD_DIR]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
build=${1:-build}
[ -f "$build/CTestTestfile.cmake" ] || { echo "outsideruns: no test tree in $build: build it first" >&2; exit 2; }
cores=$(taskset -c "$cpus" nproc)
logs=$build/outside-runs
mkdir -p "$logs"
passed=0 failed=0
for n in $(seq "$runs"); do
    start=$(date +%s)
    if LC_ALL=C.UTF-8 taskset -c "$cpus" ctest --test-dir "$build" --output-on-failure --parallel "$cores" \
            --label-regex outside --verbose >"$logs/$n.log" 2>&1; then
        passed=$((passed + 1))
        echo "run $n/$runs on cpus $cpus: passed in $(( $(date +%s) - start )) s"
    else
        failed=$((failed + 1))
        echo "run $n/$runs on cpus $cpus: FAILED in $(( $(date +%s) - start )) s: $(sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*$/\1/p; s/^.*Test *#[0-9]*: \([^ ]*\) .*Failed.*$/\1/p' "$logs/$n.log" | sort -u | tr '\n' ' ')(log: $logs/$n.log)"
        grep -E '^[0-9]+: (FAIL!|NOT RUN)' "$logs/$n.log" | sed 's/^/    /' || true
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
