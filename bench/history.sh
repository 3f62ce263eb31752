#!/bin/sh
# Builds and runs the history-log benchmark: a daily log of N megabytes from "Load Selected History" until
# the log window has shown it. Usage: bench/history.sh [build-dir] [megabytes...]   (default build dir:
# build-bench; sizes: 1 5 20)
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$repo/build-bench"}
if [ $# -gt 0 ]; then shift; fi
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target history_bench -j4 >/dev/null
exec "$build/bin/history_bench" "$@"
