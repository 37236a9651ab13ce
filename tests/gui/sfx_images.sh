#!/usr/bin/env bash
# Checks the shipped self-extractor images: exact sizes (the layout's
# offsets depend on them), the stub carried at the end of the builder, and
# the libraries each imports statically (only ones that are always taken
# from the system; everything else is loaded from the system folder by
# full path at run time).
#   sfx_images.sh OBJDUMP Hatch.exe Kiln.exe
set -u
objdump=$1 hatch=$2 kiln=$3
status=0
fail() { echo "FAIL: $*"; status=1; }

[ "$(stat -c %s "$hatch")" -eq 45056 ] || fail "$hatch is $(stat -c %s "$hatch") bytes, not 45056"
[ "$(stat -c %s "$kiln")" -eq $((53248 + 45056)) ] || fail "$kiln is $(stat -c %s "$kiln") bytes, not 98304"
cmp -s <(tail -c 45056 "$kiln") "$hatch" || fail "$kiln does not end with $hatch"

allowed=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll comdlg32.dll ole32.dll msvcrt.dll "
for exe in "$hatch" "$kiln"; do
  imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
  [ -n "$imports" ] || fail "$exe: no imports read"
  for dll in $imports; do
    case "$allowed" in
      *" $dll "*) ;;
      *) fail "$exe imports $dll" ;;
    esac
  done
  echo "$(basename "$exe"): $(echo $imports)"
done
exit $status
