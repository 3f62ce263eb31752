#!/bin/sh
# Builds and runs the copy benchmark: Duplix's CopyFile against cp and dd bs=64k on a 1 GiB file.
# Usage: bench/duplix_bench.sh [build-dir] [--mib N] [--rounds N] [work-folder]
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$repo/build"}
if [ $# -gt 0 ]; then shift; fi
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target duplix_bench -j4 >/dev/null
exec "$build/bin/duplix_bench" "$@"
