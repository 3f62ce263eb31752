#!/bin/sh
# Builds and runs the INI editor opening benchmark: a file of 10,000 keys opened as from the command line.
# Usage: bench/iniedit.sh [build-dir]   (default build dir: build-bench)
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$repo/build-bench"}
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target iniedit_bench -j4 >/dev/null
"$build/bin/iniedit_bench" 10000 100
"$build/bin/iniedit_bench" 10000 10000
