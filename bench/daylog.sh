#!/bin/sh
# Builds and runs the day-log benchmark: N outcomes logged and written one writetofile at a time.
# Usage: bench/daylog.sh [build-dir] [count...]   (default build dir: build-bench; counts: 5000 10000 20000)
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$repo/build-bench"}
if [ $# -gt 0 ]; then shift; fi
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target daylog_bench -j4 >/dev/null
exec "$build/bin/daylog_bench" "$@"
