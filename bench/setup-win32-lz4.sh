#!/usr/bin/env bash
# Fetches the sources of LZ4 (Debian's source package `lz4`) into build/lz4,
# where the Windows tree finds them and builds them with its own i686
# compiler as the yardstick of the Windows codec benchmark. A benchmark
# set-up step only: the build and the tests never need it.
#   bench/setup-win32-lz4.sh   then   scripts/build.sh (or re-run cmake)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest="$root/build/lz4"
if [ -f "$dest/lib/lz4.c" ]; then
  echo "LZ4 sources already in $dest"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
# apt-get source needs a deb-src entry for the suites the machine uses.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  tmp=$(mktemp)
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    list=/etc/apt/sources.list.d/debian-src.sources
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$tmp"
  else
    list=/etc/apt/sources.list.d/debian-src.list
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$tmp"
  fi
  $SUDO install -m 644 "$tmp" "$list.tmp" && $SUDO mv "$list.tmp" "$list"
  rm -f "$tmp"
fi
$SUDO apt-get update -qq
command -v dpkg-source >/dev/null || $SUDO apt-get install -y -qq dpkg-dev >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lz4src.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && apt-get source -qq lz4 >/dev/null)
src=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d -name 'lz4-*' | head -n 1)
[ -f "$src/lib/lz4.c" ] || { echo "apt-get source lz4 gave no lib/lz4.c" >&2; exit 1; }
mkdir -p "$root/build"
rm -rf "$dest.tmp"
cp -r "$src" "$dest.tmp"
mv "$dest.tmp" "$dest"
echo "LZ4 sources in $dest ($(basename "$src"))"
