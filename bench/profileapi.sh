#!/bin/sh
# Builds and runs the profile-string benchmark: the cost of one read and one write as the file grows.
# Usage: bench/profileapi.sh [build-dir] [keys...]   (default build dir: build-bench; keys: 1000 10000 100000)
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$repo/build-bench"}
if [ $# -gt 0 ]; then shift; fi
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target profileapi_bench -j4 >/dev/null
exec "$build/bin/profileapi_bench" "$@"
