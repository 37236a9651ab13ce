#!/usr/bin/env bash
# Fails when the stub could link any part of the encoder: no global symbol
# that the encoder's library defines may be defined by a library the stub
# links. Arguments: nm, the encoder's library, then the stub's libraries.
set -euo pipefail
nm=$1 encoder=$2
shift 2
defined() { "$nm" --defined-only -g "$@" 2>/dev/null | awk 'NF == 3 { print $3 }' | sort -u; }
encoderSymbols=$(defined "$encoder")
if [ -z "$encoderSymbols" ]; then
  echo "no symbols read from $encoder" >&2
  exit 1
fi
found=$(comm -12 <(echo "$encoderSymbols") <(defined "$@"))
if [ -n "$found" ]; then
  echo "the stub's libraries define encoder symbols:" >&2
  echo "$found" >&2
  exit 1
fi
echo "no encoder symbol in $# libraries of the stub"
