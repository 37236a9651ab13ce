#!/usr/bin/env bash
# qsp sfx end to end with a stand-in stub image: the exact bytes written,
# the trailer options, a builder file as the stub source, and the failures
# (exit status 2, message, nothing left under the output's name).
#   sfx_cli.sh QSP
set -u
qsp=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/sfx_cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
status=0
fail() { echo "FAIL: $*"; status=1; }
# expect STATUS STDERR-LINE -- command...
expect() {
  local want=$1 message=$2; shift 3
  "$@" >out.txt 2>err.txt
  local got=$?
  [ "$got" -eq "$want" ] || fail "$*: exit $got, expected $want"
  [ "$(cat err.txt)" = "$message" ] || fail "$*: stderr '$(cat err.txt)', expected '$message'"
}

# One entry, notes\a.txt = "abc" (49 bytes); a stub image of zeros after "MZ".
printf 'KQSP\0\0\0\x20\x01\xd4\x08\x6a\0\0\0\0\0\0\0\x0bnotes\\a.txt\0\0\0\x0aKLZC\x04\0\x80abc\0\0\0\x03' > pack.qsp
{ printf 'MZ'; head -c 45054 /dev/zero; } > stub.bin
trailer_none=$(printf 'none\0\0\0\x04\0\0\0\0\xb0\0' | od -An -tx1 | tr -d ' \n')

expect 0 "" -- "$qsp" sfx pack.qsp --stub stub.bin
[ "$(cat out.txt)" = "pack.exe" ] || fail "printed '$(cat out.txt)'"
[ "$(stat -c %s pack.exe)" -eq $((45056 + 49 + 14)) ] || fail "pack.exe is $(stat -c %s pack.exe) bytes"
cmp -s <(cat stub.bin pack.qsp; printf 'none\0\0\0\x04\0\0\0\0\xb0\0') pack.exe || fail "pack.exe bytes"
[ "$(tail -c 14 pack.exe | od -An -tx1 | tr -d ' \n')" = "$trailer_none" ] || fail "trailer"

# Folder text and both flags; an existing output is replaced only with -f.
echo old > custom.exe
expect 2 "qsp: custom.exe: exists; -f replaces it" -- "$qsp" sfx pack.qsp -o custom.exe --stub stub.bin
[ "$(cat custom.exe)" = old ] || fail "custom.exe replaced without -f"
expect 0 "" -- "$qsp" sfx pack.qsp -o custom.exe -f --folder 'C:\Apps' --overwrite --setup --stub stub.bin
cmp -s <(cat stub.bin pack.qsp; printf 'C:\\Apps\0\0\0\x07\x01\x01\0\0\xb0\0') custom.exe || fail "custom.exe bytes"

# A shipped builder (its own 53248 bytes, then the stub) serves as the stub source.
{ head -c 53248 /dev/urandom; cat stub.bin; } > Kiln.exe
expect 0 "" -- "$qsp" sfx pack.qsp -o fromkiln.exe --stub Kiln.exe
cmp -s pack.exe fromkiln.exe || fail "builder as stub source"

# Failures.
head -c 45000 stub.bin > short.bin
expect 2 "qsp: short.bin: no stub image here (45056 bytes, or a builder of 98304); give one with --stub" \
  -- "$qsp" sfx pack.qsp -o short.exe --stub short.bin
expect 2 "qsp: missing.qsp: cannot open the archive" -- "$qsp" sfx missing.qsp --stub stub.bin
usage="usage: qsp sfx [-o OUT] [-f] [--folder TEXT] [--overwrite] [--setup] [--stub PATH] ARCHIVE"
expect 2 "qsp sfx: too few arguments
$usage" -- "$qsp" sfx
expect 2 "qsp sfx: unknown option '--bogus'
$usage" -- "$qsp" sfx pack.qsp --bogus
long=$(printf '%0260d' 0)
expect 2 "qsp: $long: folder text longer than 259 characters" -- "$qsp" sfx pack.qsp --folder "$long" --stub stub.bin
mkdir blocked.exe
expect 2 "qsp: blocked.exe: cannot write" -- "$qsp" sfx pack.qsp -o blocked.exe --stub stub.bin
for f in short.exe missing.exe; do [ ! -e "$f" ] || fail "$f was written"; done
[ -d blocked.exe ] || fail "blocked.exe replaced"
leftovers=$(ls | grep -c '\.~sfx$')
[ "$leftovers" -eq 0 ] || fail "temporary files left: $(ls | grep '\.~sfx$')"
exit $status
