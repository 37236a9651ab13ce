#!/usr/bin/env bash
# Builds both trees: build/native (Linux tools, tests, fuzzers, benchmarks) and
# build/win32 (the Windows deliverables, installed into dist/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

cmake -S . -B build/native -G "Unix Makefiles" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/native -j "$jobs"

cmake -S . -B build/win32 -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build/win32 -j "$jobs"
rm -rf dist
cmake --install build/win32 --prefix "$root/dist" >/dev/null
echo "built: build/native/qsp, dist/"
