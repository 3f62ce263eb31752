#!/bin/sh
# Builds and runs the encryption benchmark (AES file encryptor against openssl enc).
# Usage: bench/encrypt_bench.sh [build-dir] [benchmark options...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target encrypt_bench -j"$(nproc)" >/dev/null
exec "$build/bin/encrypt_bench" run "$@"
