# Helpers for the command-line cases (sourced by run-case.sh).
qsp() { "$QSP" "$@"; }

# Runs a command and prints its exit status on its own line.
rc() { "$@"; echo "rc=$?"; }

# A file with fixed contents and a fixed last-write time, its folders made.
put() {
  mkdir -p "$(dirname "$1")"
  printf '%b' "$2" > "$1"
  touch -d '2020-01-02 03:04:05 UTC' "$1"
}

# The small tree most cases pack: two files on top, one below, plus files an
# add must leave out (empty, dot-named).
make_tree() {
  put tree/a.txt 'abc'
  put tree/B.TXT 'hello hello hello hello\n'
  put tree/notes.md '# notes\n'
  put tree/sub/c.txt 'sub file\n'
  put tree/sub/deeper/d.bin '\x00\x01\x02\x03\x00\x01\x02\x03\x00\x01\x02\x03'
  put tree/.hidden 'dot'
  put tree/empty ''
}

# Bytes of a file as hex, 16 to a line.
hex() { od -An -v -tx1 "$1" | sed 's/^ //'; }

# An archive made byte by byte: one entry holding "abc" (time 2018-06-20
# 07:40:46 UTC, attribute A) under each name given, whatever bytes the names
# hold, then the total.
#   make_archive FILE NAME...
make_archive() {
  local out=$1; shift
  perl -e 'binmode STDOUT; print "KQSP";
           for (@ARGV) { print pack("NNNN", 0x20, 0x01d4086a, 0, length $_), $_,
                               pack("N", 10), "KLZC\x04\x00\x80abc"; }
           print pack("N", 3 * @ARGV);' -- "$@" > "$out"
}
