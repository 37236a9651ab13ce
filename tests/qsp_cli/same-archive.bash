#!/usr/bin/env bash
# The native qsp and the Windows qsp.exe (under Wine) pack the same tree into
# the same archive: same entries in the same order, same names, attributes,
# data and total. Only the times may differ, where the platforms report a
# file's last-write time differently; they are compared after masking.
#   same-archive.bash NATIVE_QSP QSP_EXE
set -u
native=$1
exe=$2
if [ ! -x "$native" ]; then echo "no native qsp at $native: skipped"; exit 77; fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qsp_same.XXXXXX")
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
source "$(dirname "$0")/lib.sh"
make_tree
put tree/Readonly.txt 'read only'
chmod a-w tree/Readonly.txt
put tree/sub/Zeta.TXT 'zeta'
put tree/sub/alpha.txt 'alpha'
head -c 70000 /dev/urandom > tree/sub/deeper/random.bin
seq 1 20000 > tree/sub/numbers.txt
touch -d '2019-05-06 07:08:09.123456789 UTC' tree/sub/numbers.txt

"$native" a native.qsp tree -r > /dev/null 2>native.err || { cat native.err; exit 1; }
wine "$exe" a windows.qsp tree -r </dev/null > /dev/null 2>windows.err || { cat windows.err; exit 1; }
if cmp -s native.qsp windows.qsp; then
  echo "identical archives ($(wc -c < native.qsp) bytes)"
  exit 0
fi
# Mask the 8 time bytes of every entry and compare again.
mask() {
  perl -e 'local $/; open(F, "<:raw", $ARGV[0]) or die; $d = <F>; $p = 4;
           while ($p + 20 <= length($d) - 4) {
             $n = unpack("N", substr($d, $p + 12, 4));
             $l = unpack("N", substr($d, $p + 16 + $n, 4));
             substr($d, $p + 4, 8) = "\0" x 8; $p += 20 + $n + $l; }
           binmode STDOUT; print $d;' "$1"
}
if cmp <(mask native.qsp) <(mask windows.qsp); then
  echo "archives identical apart from the entries' times"
  exit 0
fi
echo "archives differ:"; "$native" l native.qsp; "$native" l windows.qsp
exit 1
