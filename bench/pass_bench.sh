#!/bin/sh
# Builds and runs the pass benchmark: the scan pass over many small files against openssl enc once per file
# and against cp.
# Usage: bench/pass_bench.sh [build-dir] [benchmark options...]
build=${1:-}
if [ $# -gt 0 ]; then shift; fi
exec "$(dirname "$0")/build-and-run.sh" pass_bench "$build" run "$@"
