#!/usr/bin/env bash
# Builds the Windows deliverables a second time, from a copy of the sources at
# another path and without the compiler cache, and compares them byte for byte
# with those of the given Windows build tree: two builds of the same sources
# must give the same files, and no file may hold the path it was built at.
#   scripts/check-reproducible.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
first=$(cd "$1" && pwd)
programs=(Quasp Kiln Hatch setup ztkreg qsp)
outputs=(manager/Quasp.exe builder/Kiln.exe stub/Hatch.exe installer/setup.exe
         tools/ztkreg/ztkreg.exe tools/qsp/qsp.exe)

scratch=$(mktemp -d /tmp/zs-repro.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
copy="$scratch/another-source-path"
mkdir -p "$copy"
tar -C "$root" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$copy" -xf -

export CCACHE_DISABLE=1
(cd "$copy" && cmake --preset win32 >/dev/null)
second="$copy/build/win32"
cmake --build "$second" -j "$(nproc)" --target "${programs[@]}" >/dev/null

status=0
for out in "${outputs[@]}"; do
  if ! cmp -s "$first/$out" "$second/$out"; then
    echo "differs between two builds: $out"
    status=1
  fi
  for path in "$root" "$copy" "$first"; do
    if grep -q -F "$path" "$second/$out"; then
      echo "$out holds the build path $path"
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "the same ${#outputs[@]} files from two builds, no build paths in them"
exit $status
