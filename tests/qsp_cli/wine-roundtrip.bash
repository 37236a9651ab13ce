#!/usr/bin/env bash
# The Windows qsp.exe under Wine: pack a tree, list it, test it, expand it,
# delete an entry (also through a link), expand a cut archive, and check
# files, exit codes and the listing's names; the option parser, binary
# standard input and output, the same-file check of the Windows build, and
# the same bytes for every -j.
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
names=$(sed -n 's/^.*  [-RHSA]\{4\} *[0-9]*  //p' list.txt)
check "listed names" "$(printf '%s\n' 'tree\sub\deeper\d.bin' 'tree\sub\c.txt' 'tree\sub\random.bin' 'tree\a.txt' 'tree\B.TXT' 'tree\notes.md')" "$names"
check "list time" "2020-01-02 03:04:05  ---A" "$(sed -n '2p' list.txt | cut -c1-25)"
w t t.qsp > test.txt; check "test exit" 0 $?
w x t.qsp out > expand.txt; check "expand exit" 0 $?
root="out/tree"
for f in a.txt B.TXT notes.md sub/c.txt sub/deeper/d.bin sub/random.bin; do
  cmp -s "tree/$f" "$root/$f"; check "expanded $f" 0 $?
done
check "expanded time" "2020-01-02 03:04:05" "$(date -u -r "$root/a.txt" '+%F %T')"
w x t.qsp out -n > /dev/null; check "expand again with -n exit" 0 $?
w d t.qsp 'tree\sub\c.txt' > /dev/null; check "delete exit" 0 $?
check "entries after delete" 5 "$(w l t.qsp | grep -c '  ---A ')"
# Through a link, the archive it names is rewritten and the link stays.
mkdir real && cp t.qsp real/linked.qsp && ln -s real/linked.qsp alias.qsp
w d alias.qsp 'tree\a.txt' > /dev/null; check "delete through a link exit" 0 $?
check "link kept" yes "$([ -L alias.qsp ] && echo yes)"
check "entries in the linked archive" 4 "$(w l real/linked.qsp | grep -c '  ---A ')"
w l missing.qsp > /dev/null; check "missing archive exit" 2 $?
w a abs.qsp "Z:$scratch/tree/a.txt" > /dev/null; check "absolute path exit" 0 $?
check "absolute path: no drive" "${base}\\a.txt" "$(w l abs.qsp | sed -n '2s/^.*  //p')"
w a out.qsp ../tree > /dev/null; check "climbing path refused" 2 $?
check "--version" "qsp (Zentsuite)" "$(w --version | cut -d' ' -f1-2)"
w x t.qsp -z > /dev/null; check "unknown option exit" 2 $?
check "one entry to stdout" "$(cat tree/sub/random.bin | md5sum)" "$(wine "$exe" x t.qsp -e 'tree\sub\random.bin' --stdout </dev/null 2>>stderr.txt | md5sum)"
wine "$exe" compress - - < tree/sub/random.bin 2>>stderr.txt | wine "$exe" decompress - - 2>>stderr.txt > piped.bin
cmp -s tree/sub/random.bin piped.bin; check "stdin/stdout round trip" 0 $?
cp tree/a.txt same.txt
w compress same.txt same.txt > /dev/null; check "same file refused" 2 $?
w compress -f same.txt ./SAME.TXT > /dev/null; check "same file by another spelling refused" 2 $?
cmp -s tree/a.txt same.txt; check "same file intact" 0 $?
w compress same.txt same.klzc > /dev/null; check "compress exit" 0 $?
w compress same.txt same.klzc > /dev/null; check "existing output refused" 2 $?
# A cut archive expands what comes before the cut and exits 1, saying why.
size=$(stat -c %s t.qsp)
head -c $((size - 6)) t.qsp > cut.qsp
w x cut.qsp cutout > /dev/null; check "cut archive expand exit" 1 $?
check "cut archive reported" 1 "$(grep -c 'cut.qsp: the archive is damaged or cut short' stderr.txt)"
# Worker threads: -j 1, 2 and 7 write the same archive, stream and files.
seq 1 200000 > tree/sub/seq.txt
for j in 1 2 7; do
  w a -r -j $j "j$j.qsp" tree > /dev/null; check "add -j $j exit" 0 $?
  w x -j $j j1.qsp "jout$j" > /dev/null; check "expand -j $j exit" 0 $?
  cmp -s tree/sub/seq.txt "jout$j/tree/sub/seq.txt" &&
    cmp -s tree/sub/random.bin "jout$j/tree/sub/random.bin"; check "expand -j $j files" 0 $?
  w compress -j $j tree/sub/seq.txt "seq$j.klzc" > /dev/null; check "compress -j $j exit" 0 $?
  w decompress -j $j seq1.klzc "seq$j.back" > /dev/null; check "decompress -j $j exit" 0 $?
  cmp -s tree/sub/seq.txt "seq$j.back"; check "decompress -j $j bytes" 0 $?
done
for j in 2 7; do
  cmp -s j1.qsp "j$j.qsp"; check "archive -j $j as -j 1" 0 $?
  cmp -s seq1.klzc "seq$j.klzc"; check "stream -j $j as -j 1" 0 $?
done
w a -j 0 j0.qsp tree > /dev/null; check "-j 0 refused" 2 $?
if [ $failures -ne 0 ]; then echo "-- stderr:"; cat stderr.txt; exit 1; fi
echo "qsp.exe round trip ok"
