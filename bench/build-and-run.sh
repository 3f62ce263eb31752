#!/bin/sh
# Builds one benchmark target in a Release build and runs it with the remaining arguments.
# Usage: bench/build-and-run.sh TARGET [build-dir] [benchmark arguments...]   (default build dir: build)
set -eu
target=$1
shift
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$repo/build"}
if [ $# -gt 0 ]; then shift; fi
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target "$target" -j"$(nproc)" >/dev/null
exec "$build/bench-bin/$target" "$@"
