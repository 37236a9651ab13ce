#!/usr/bin/env bash
# A self-extractor that has been signed still finds its archive: makes a
# throwaway certificate, signs a small self-extractor with it and lets the
# GUI test extract it.
#   sfx_signed.sh SCREENSHOTS Hatch.exe sfx_gui_test.exe
set -eu
shots=$1 hatch=$2 driver=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=Self-extractor test" >/dev/null 2>&1
# Archive: notes\a.txt = "abc" in one stored block, total 3; the builder's trailer.
{
  cat "$hatch"
  printf 'KQSP\x00\x00\x00\x20\x01\xd4\x08\x6a\x00\x00\x00\x00\x00\x00\x00\x0bnotes\\a.txt'
  printf '\x00\x00\x00\x0aKLZC\x04\x00\x80abc\x00\x00\x00\x03'
  printf 'none\x00\x00\x00\x04\x00\x00\x00\x00\xb0\x00'
} > unsigned.exe
osslsigncode sign -certs cert.pem -key key.pem -in unsigned.exe -out signed.exe >/dev/null
[ "$(stat -c %s signed.exe)" -gt "$(stat -c %s unsigned.exe)" ] || { echo "not signed"; exit 1; }
SFX_SIGNED_EXE="Z:$work/signed.exe" bash "$(dirname "$0")/run-gui-test.sh" "$shots" "$driver" \
  --gtest_filter=SfxSigned.*
