#!/bin/sh
# Builds and runs the day-log benchmark: N outcomes logged and written one writetofile at a time.
# Usage: bench/daylog.sh [build-dir] [count...]   (default build dir: build; counts: 5000 10000 20000)
exec "$(dirname "$0")/build-and-run.sh" daylog_bench "$@"
