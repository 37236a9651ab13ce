# -j N: every thread count writes the same archives, streams and files, with
# the same lines in the same order; a write that fails in the middle of a
# stream ends as it does on one thread (the same archive, message and exit
# status). Bad counts are bad usage.
counts="1 2 7"

# Generated files around the 16384-byte block and of many blocks, plus the
# shared corpus when the workplace has it.
mkdir -p tree/sub
put tree/small.txt 'abc'
for size in 1 16383 16384 16385 100000; do head -c $size /dev/urandom > tree/r$size; done
seq 1 300000 > tree/sub/seq.txt
head -c 1500000 /dev/urandom > tree/sub/noise.bin
head -c 700000 /dev/zero | tr '\0' 'z' > tree/sub/runs.txt
{ seq 1 20000; head -c 50000 /dev/urandom; seq 5 90000; } > tree/sub/mixed.bin
corpus="$CASES/../../../shared/corpus"
if [ -d "$corpus" ]; then mkdir -p tree/corpus && cp "$corpus"/* tree/corpus/ 2>/dev/null; fi

# Prints "same" when every file named after the first equals it, else which
# one differs.
same() {
  local first=$1 f; shift
  for f in "$@"; do cmp -s "$first" "$f" || { echo "$f differs from $first"; return; }; done
  echo same
}

# Each run writes under the same names (its lines name them), which are then
# moved aside.
for j in $counts; do
  qsp a -v -r -j $j t.qsp tree > a$j.out 2>&1; echo "a -j $j: rc=$?"
  mv t.qsp t$j.qsp
  qsp x -v -j $j t1.qsp out > x$j.out 2>&1; echo "x -j $j: rc=$?"
  diff -r tree out/tree && echo "x -j $j: the tree back"
  mv out x$j
done
echo "archives: $(same t1.qsp t2.qsp t7.qsp)"
echo "add lines: $(same a1.out a2.out a7.out)"
echo "expand lines: $(same x1.out x2.out x7.out)"

cat tree/sub/*.txt tree/r* > big
for j in $counts; do
  qsp compress -j $j big big$j.klzc
  qsp decompress --jobs=$j big1.klzc big$j.back
  qsp x -j$j t1.qsp -e tree/sub/seq.txt --stdout > seq$j.out
done
echo "streams: $(same big1.klzc big2.klzc big7.klzc)"
echo "decoded: $(same big big1.back big2.back big7.back)"
echo "entry to stdout: $(same tree/sub/seq.txt seq1.out seq2.out seq7.out)"
qsp compress -j 2 - - < big > piped.klzc && qsp decompress -j 2 - - < piped.klzc > piped.back
echo "piped: $(same big1.klzc piped.klzc) $(same big piped.back)"

# A damaged stream: the same output, message and status.
head -c 200000 big1.klzc > cut.klzc
for j in $counts; do
  qsp decompress -j $j cut.klzc cut$j.out 2> cut$j.err; echo "damaged -j $j: rc=$?"
done
echo "damaged: $(same cut1.out cut2.out cut7.out) $(same cut1.err cut2.err cut7.err)"
sed "s|$PWD|.|" cut1.err

# Writes fail once a file would pass 128 KB (SIGXFSZ ignored: the write
# itself fails): the stream of a larger file breaks off in its middle.
limited() { (trap '' XFSZ; ulimit -f 128; "$@"); }
put base.txt 'in the archive before'
for j in $counts; do
  limited qsp compress -j $j big lim.klzc 2> lim$j.err
  echo "compress, full -j $j: rc=$? $(ls lim.klzc 2>&1 | sed 's/.*: //')"
  rm -f b.qsp && qsp a b.qsp base.txt > /dev/null
  limited qsp a -j $j b.qsp tree/small.txt big tree/r1 > add$j.out 2>&1; echo "a, full -j $j: rc=$?"
  mv b.qsp b$j.qsp
  rm -rf out && mkdir -p out/tree/sub && echo old > out/tree/sub/noise.bin
  limited qsp x -y -j $j -e tree/sub/noise.bin t1.qsp out > xl$j.out 2>&1
  echo "x, full -j $j: rc=$? noise.bin: $(cat out/tree/sub/noise.bin) $(ls out/tree/sub)"
done
echo "failed compress: $(same lim1.err lim2.err lim7.err)"
echo "failed add: $(same b1.qsp b2.qsp b7.qsp) $(same add1.out add2.out add7.out)"
qsp l b1.qsp | sed -n 's/.*  //p'
echo "failed expand: $(same xl1.out xl2.out xl7.out)"
cat lim1.err add1.out xl1.out

# Bad counts, and a command that has no -j.
rc qsp a -j 0 n.qsp tree
rc qsp x -j 65 t1.qsp
rc qsp compress -j two big n.klzc
rc qsp decompress -j '' big1.klzc n.back
rc qsp d -j 2 t1.qsp a
