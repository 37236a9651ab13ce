#!/usr/bin/env bash
# The main job: builds everything, then packs a folder of real files with the
# command-line tool, lists the archive, expands it elsewhere and checks that
# every byte came back.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"

qsp="$root/build/native/qsp"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
cp -r /usr/include/linux "$work/src/" 2>/dev/null || cp -r "$root/codec" "$root/archive" "$work/src/"

echo "== qsp a: packing $(find "$work/src" -type f | wc -l) files"
"$qsp" a "$work/demo.qsp" "$work/src" -r >/dev/null
ls -l "$work/demo.qsp"
echo "== qsp l (first lines)"
"$qsp" l "$work/demo.qsp" | head -5
echo "== qsp x"
"$qsp" x "$work/demo.qsp" "$work/out" -y >/dev/null
diff -r "$work/src" "$work/out/${work#/}/src" && echo "round trip: identical"
