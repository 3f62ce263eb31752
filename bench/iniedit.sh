#!/bin/sh
# Builds and runs the INI editor opening benchmark: a file of 10,000 keys opened as from the command line.
# Usage: bench/iniedit.sh [build-dir]   (default build dir: build)
set -eu
run="$(dirname "$0")/build-and-run.sh"
"$run" iniedit_bench "${1:-}" 10000 100
"$run" iniedit_bench "${1:-}" 10000 10000
