#!/bin/sh
# Builds and runs the profile-string benchmark: the cost of one read and one write as the file grows.
# Usage: bench/profileapi.sh [build-dir] [keys...]   (default build dir: build; keys: 1000 10000 100000)
exec "$(dirname "$0")/build-and-run.sh" profileapi_bench "$@"
