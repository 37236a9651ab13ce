#!/usr/bin/env bash
# The main job: builds everything, then packs a folder of real files with the
# command-line tool, lists the archive, expands it elsewhere and checks that
# every byte came back. Then, under Wine, the suite installs itself from
# dist/ZentsuiteSetup.exe and is put to work: the self-extractor unpacks the
# setup files and starts the installer, the installed archive manager opens
# an archive and has the installed builder make a self-extractor of it, that
# one unpacks again, and the uninstall takes the suite away. The GUI test
# program that checks this drives it; pictures of each step are kept in
# build/demo/.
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
echo "== qsp l (first and last lines)"
"$qsp" l "$work/demo.qsp" >"$work/list.txt"  # whole: a pipe into head could cut it short
head -4 "$work/list.txt"
echo "..."
tail -1 "$work/list.txt"
echo "== qsp x"
"$qsp" x "$work/demo.qsp" "$work/out" -y >/dev/null
diff -r "$work/src" "$work/out/${work#/}/src" && echo "round trip: identical"

echo
echo "== the suite installs itself under Wine (private prefix in build/wine-demo)"
export ZS_WINE_DIR="$root/build/wine-demo"
# shellcheck source=/dev/null
source "$root/scripts/wine-env.sh"
wine_env_start
trap 'wine_env_stop; rm -rf "$work"' EXIT
shots="$root/build/demo"
rm -rf "$shots"
mkdir -p "$shots"
status=0
SUITE_SHOTS=$(winepath -w "$shots") wine "$root/build/win32/tests/suite_install_test.exe" \
  >"$shots/run.log" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  cat "$shots/run.log"
  wine_env_screenshot "$shots/failure.png"
  echo "the suite's own installation FAILED (exit $status); the screen is in $shots/failure.png"
  exit 1
fi
grep '^== ' "$shots/run.log"
for bmp in "$shots"/*.bmp; do
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
echo "every step passed its checks (files byte for byte, registry, shortcuts); pictures:"
ls "$shots"/*.png | sed "s#^$root/#  #"
