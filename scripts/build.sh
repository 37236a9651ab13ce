#!/usr/bin/env bash
# Builds both trees: build/native (Linux tools, tests, fuzzers, benchmarks) and
# build/win32 (the Windows deliverables, installed into dist/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
# ccache, when the machine has it, shares compiled objects between trees.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The two trees are the presets of CMakePresets.json.
cmake --preset native "${launcher[@]}" >/dev/null
cmake --build build/native -j "$jobs"

cmake --preset win32 "${launcher[@]}" >/dev/null
cmake --build build/win32 -j "$jobs"
rm -rf dist
cmake --install build/win32 --prefix "$root/dist" >/dev/null

# The suite's own self-installing executable: the files that setup.ini lists,
# with setup.ini and license.txt, packed under bare names (the stub restores
# stored paths, and setup.exe wants setup.ini beside itself) and turned into a
# self-extractor that hands off to setup.exe.
stage=build/suite-setup
rm -rf "$stage" build/suite-setup.qsp && mkdir -p "$stage"
for name in $(sed -n 's/^file[0-9]*=\(.*\)/\1/p' dist/setup.ini | tr -d '\r') setup.ini license.txt; do
  cp -p "dist/$name" "$stage/"
done
build/native/qsp a build/suite-setup.qsp "$stage" --relative >/dev/null
build/native/qsp sfx build/suite-setup.qsp -o dist/ZentsuiteSetup.exe --setup \
  --stub dist/Hatch.exe >/dev/null
want=$((45056 + $(stat -c %s build/suite-setup.qsp) + 14))
got=$(stat -c %s dist/ZentsuiteSetup.exe)
if [ "$got" -ne "$want" ]; then
  echo "dist/ZentsuiteSetup.exe is $got bytes, expected $want (stub + archive + trailer)" >&2
  exit 1
fi
chmod +x dist/ZentsuiteSetup.exe
rm -rf "$stage" build/suite-setup.qsp
echo "built: build/native/qsp, dist/ (with ZentsuiteSetup.exe, $got bytes)"
