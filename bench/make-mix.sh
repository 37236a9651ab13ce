#!/usr/bin/env bash
# Assembles a held-out benchmark input from files of this machine, kept apart
# from the tuning corpus: about 40 MB in build/mix/, one file per kind (texts,
# XML, Windows DLLs of the Wine install, an ELF executable, a static library,
# PNG pictures). Files are taken in sorted order up to each kind's share, so
# the same machine always gives the same mix.
#   bench/make-mix.sh [DEST]     (DEST defaults to build/mix)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:-$root/build/mix}
mb=$((1024 * 1024))

# take NAME SHARE FILE...: concatenates the files into DEST/NAME, up to SHARE
# bytes (the last file cut short).
take() {
  local name=$1 share=$2 out
  shift 2
  out="$dest.tmp/$name"
  : > "$out"
  local f
  for f in "$@"; do
    [ -f "$f" ] && [ -r "$f" ] || continue
    local have
    have=$(stat -c %s "$out")
    [ "$have" -lt "$share" ] || break
    head -c $((share - have)) "$f" >> "$out"
  done
  [ -s "$out" ] || rm -f "$out"
}

# sorted FIND-ARGS...: the files that find lists, in a fixed order.
sorted() { find "$@" -type f 2>/dev/null | LC_ALL=C sort; }

rm -rf "$dest.tmp"
mkdir -p "$dest.tmp"
mapfile -t texts < <(sorted /usr/share/doc /usr/share/common-licenses \
  \( -name '*.txt' -o -name 'README*' -o -name copyright -o -name 'NEWS' \) ! -name '*.gz')
take text.txt $((8 * mb)) "${texts[@]}"
mapfile -t xml < <(sorted /usr/share/xml /usr/share/mime/packages /usr/share/X11/xkb/rules -name '*.xml')
take markup.xml $((5 * mb)) "${xml[@]}"
mapfile -t dlls < <(sorted /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine -name '*.dll')
take windows.dll $((12 * mb)) "${dlls[@]}"
take program.elf $((6 * mb)) /usr/bin/cmake /usr/bin/clang-14 /usr/bin/perl /usr/bin/bash
mapfile -t archives < <(sorted /usr/lib/x86_64-linux-gnu -maxdepth 1 -name 'libc.a')
take library.a $((5 * mb)) "${archives[@]}" /usr/lib/x86_64-linux-gnu/libstdc++.a
mapfile -t pngs < <(sorted /usr/share -name '*.png')
take pictures.png $((5 * mb)) "${pngs[@]}"

rm -rf "$dest"
mv "$dest.tmp" "$dest"
ls -l "$dest" | tail -n +2
echo "$(du -cb "$dest"/* | tail -1 | cut -f1) bytes in $dest"
