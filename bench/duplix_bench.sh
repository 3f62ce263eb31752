#!/bin/sh
# Builds and runs the copy benchmark: Duplix against cp (and dd bs=64k) on a 1 GiB file and on 2,000 small
# files, side by side, the order rotated each round.
# Usage: bench/duplix_bench.sh [build-dir] [--mib N] [--files N] [--rounds N] [work-folder]
exec "$(dirname "$0")/build-and-run.sh" duplix_bench "$@"
