# Stored names reach the terminal escaped: an escape sequence, a newline or a
# tab in a name is printed as \xNN by l, t, x and in their errors, and never
# as the raw byte.
make_archive c.qsp $'clear\x1b[2J.txt' $'two\nlines.txt' $'tab\there.txt' 'plain.txt'
qsp l c.qsp
qsp t c.qsp
rc qsp x c.qsp -e $'no\x1b]0;title\x07such'
rc qsp d c.qsp $'gone\x1b[1m'
# Whatever the expand does with such a name (expand it or refuse it), what it
# prints holds no raw control byte.
qsp x -v --flat c.qsp out > x.out 2> x.err
cat x.out x.err | tr -d '\n' | LC_ALL=C grep -c $'[\x01-\x1f\x7f]'
cat x.out x.err | grep -c 'clear\\x1b\[2J.txt'
# A progress bar on a terminal shows the names escaped too.
script -qec "$QSP x -y --flat c.qsp out2" /dev/null > tty.txt
grep -q 'clear\\x1b\[2J.txt' tty.txt && ! grep -q $'\x1b\\[2J' tty.txt && echo "bar: escaped"
