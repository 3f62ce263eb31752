#!/bin/sh
# Builds and runs the copy benchmark: Duplix's CopyFile against cp and dd bs=64k on a 1 GiB file.
# Usage: bench/duplix_bench.sh [build-dir] [--mib N] [--rounds N] [work-folder]
exec "$(dirname "$0")/build-and-run.sh" duplix_bench "$@"
