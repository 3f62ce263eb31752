#!/bin/sh
# Builds and runs the encryption benchmark (AES file encryptor against openssl enc).
# Usage: bench/encrypt_bench.sh [build-dir] [benchmark options...]
build=${1:-}
if [ $# -gt 0 ]; then shift; fi
exec "$(dirname "$0")/build-and-run.sh" encrypt_bench "$build" run "$@"
