#!/usr/bin/env bash
# The Windows qsp.exe under Wine: pack a tree, list it, test it, expand it,
# delete an entry, and check files, exit codes and the listing's names.
#   wine-roundtrip.bash QSP_EXE
set -u
exe=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qsp_wine.XXXXXX")
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
source "$(dirname "$0")/lib.sh"
make_tree
head -c 40000 /dev/urandom > tree/sub/random.bin
failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then echo "FAIL $1: expected [$2], got [$3]"; failures=$((failures + 1)); fi
}
w() { wine "$exe" "$@" </dev/null 2>>stderr.txt | tr -d '\r'; return "${PIPESTATUS[0]}"; }

w a t.qsp tree -r > add.txt; check "add exit" 0 $?
check "add output" "6 files added to t.qsp" "$(tail -n 1 add.txt)"
w l t.qsp > list.txt; check "list exit" 0 $?
base="${scratch#/}"; base="${base//\//\\}\\tree"
names=$(sed -n 's/^.*  [-RHSA]\{4\} *[0-9]*  //p' list.txt | sed "s#^$(printf '%s' "$base" | sed 's/\\/\\\\/g')#T#")
check "listed names" "$(printf '%s\n' 'T\sub\deeper\d.bin' 'T\sub\c.txt' 'T\sub\random.bin' 'T\a.txt' 'T\B.TXT' 'T\notes.md')" "$names"
check "list time" "2020-01-02 03:04:05  ---A" "$(sed -n '2p' list.txt | cut -c1-25)"
w t t.qsp > test.txt; check "test exit" 0 $?
w x t.qsp out > expand.txt; check "expand exit" 0 $?
root="out${scratch}/tree"
for f in a.txt B.TXT notes.md sub/c.txt sub/deeper/d.bin sub/random.bin; do
  cmp -s "tree/$f" "$root/$f"; check "expanded $f" 0 $?
done
check "expanded time" "2020-01-02 03:04:05" "$(date -u -r "$root/a.txt" '+%F %T')"
w x t.qsp out -n > /dev/null; check "expand again with -n exit" 0 $?
w d t.qsp "$base\\sub\\c.txt" > /dev/null; check "delete exit" 0 $?
check "entries after delete" 5 "$(w l t.qsp | grep -c '  ---A ')"
w l missing.qsp > /dev/null; check "missing archive exit" 2 $?
if [ $failures -ne 0 ]; then echo "-- stderr:"; cat stderr.txt; exit 1; fi
echo "qsp.exe round trip ok"
