# A progress bar on a terminal, none in a pipe, none with -q.
make_tree
qsp a pipe.qsp tree -r > out.txt 2> err.txt
echo "pipe: $(grep -c '#' err.txt) bar lines"
script -qec "$QSP a tty.qsp tree -r" /dev/null > tty.txt
grep -q '\[#*-*\] [0-9]*/[0-9]*' tty.txt && echo "terminal: bar shown"
cmp pipe.qsp tty.qsp && echo "the same archive either way"
script -qec "$QSP a -q quiet.qsp tree -r" /dev/null > quiet.txt
echo "terminal with -q: $(grep -c '#' quiet.txt) bar lines, $(wc -c < quiet.txt) bytes"
