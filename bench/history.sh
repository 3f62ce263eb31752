#!/bin/sh
# Builds and runs the history-log benchmark: a daily log of N megabytes from "Load Selected History" until
# the log window has shown it. Usage: bench/history.sh [build-dir] [megabytes...]   (default build dir:
# build; sizes: 1 5 20)
exec "$(dirname "$0")/build-and-run.sh" history_bench "$@"
