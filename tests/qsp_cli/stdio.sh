# "-" is standard input or output: stream round trips through pipes, one
# entry to standard output, and compressed data never written to a terminal.
head -c 50000 /dev/urandom > a
seq 1 20000 >> a
cat a | qsp compress - - | qsp decompress - - | cmp - a && echo "pipe round trip: same bytes"
qsp compress a a.klzc
qsp compress - - < a | cmp - a.klzc && echo "stdin to stdout: the same stream as file to file"
qsp decompress - back < a.klzc && cmp a back && echo "stdin to a file: same bytes"
qsp compress a - | qsp decompress - - > back2 && cmp a back2 && echo "file to stdout: same bytes"
put tree/a.txt 'abc\n'
put tree/sub/b.txt 'second\nline\n'
qsp a t.qsp tree -r -q
rc qsp x t.qsp -e tree/sub/b.txt --stdout
rc qsp x t.qsp -e 'TREE\A.TXT' -
rc qsp x t.qsp -e tree/none -c
rc qsp x t.qsp --stdout
rc qsp x t.qsp -
ls
script -qec "$QSP compress a -" /dev/null > tty.txt
grep -o 'qsp: -: .*terminal' tty.txt
