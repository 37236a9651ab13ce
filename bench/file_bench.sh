#!/usr/bin/env bash
# Compresses and decompresses one file of about 40 MB with `qsp compress` /
# `qsp decompress` and with `lz4 -1` / `lz4 -d`, as whole processes, and
# prints the best wall time of each and its ratio to lz4's.
#   bench/file_bench.sh [FILE] [QSP] [ROUNDS] [JOBS]
# FILE defaults to the held-out mix of bench/make-mix.sh joined into one file
# (made when missing); QSP to build/native/qsp; ROUNDS (default 5) runs each;
# JOBS is qsp's -j (default: qsp's own, one thread per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
file=${1:-}
qsp=${2:-$root/build/native/qsp}
rounds=${3:-5}
jobs=()
[ -n "${4:-}" ] && jobs=(-j "$4")
[ -x "$qsp" ] || { echo "no qsp at $qsp (build first, or pass its path)" >&2; exit 2; }
command -v lz4 >/dev/null || { echo "needs lz4" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/file_bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
if [ -z "$file" ]; then
  [ -d "$root/build/mix" ] || "$root/bench/make-mix.sh" >/dev/null
  file="$scratch/mix.bin"
  cat "$root"/build/mix/* > "$file"
fi
bytes=$(stat -c %s "$file")

# shellcheck source=timing.sh
source "$root/bench/timing.sh"
prepare() { rm -f "$scratch/out"; }
# best COMMAND...: the fastest wall time of ROUNDS runs, in seconds.
best() { fastest_run "$rounds" prepare "$@"; }

qsp_c=$(best "$qsp" compress "${jobs[@]}" "$file" "$scratch/out")
"$qsp" compress "$file" "$scratch/file.klzc"
lz4_c=$(best lz4 -1 -q -f "$file" "$scratch/out")
lz4 -1 -q -f "$file" "$scratch/file.lz4"
qsp_d=$(best "$qsp" decompress "${jobs[@]}" "$scratch/file.klzc" "$scratch/out")
lz4_d=$(best lz4 -d -q -f "$scratch/file.lz4" "$scratch/out")
rm -f "$scratch/out"
"$qsp" decompress "$scratch/file.klzc" "$scratch/out"
cmp -s "$scratch/out" "$file" || { echo "round trip differs" >&2; exit 1; }

mbs() { awk -v b="$bytes" -v t="$1" 'BEGIN { printf "%.0f", b / t / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'file: %s, %d bytes; best of %d runs, wall time of the whole process; qsp %s\n\n' \
  "$file" "$bytes" "$rounds" "${jobs[*]:-with one thread per core}"
printf '%-22s %9s %7s %12s %9s\n' what seconds MB/s size_bytes x_lz4
printf '%-22s %9.3f %7s %12d %9s\n' "qsp compress" "$qsp_c" "$(mbs "$qsp_c")" \
  "$(stat -c %s "$scratch/file.klzc")" "$(ratio "$qsp_c" "$lz4_c")"
printf '%-22s %9.3f %7s %12d %9s\n' "lz4 -1" "$lz4_c" "$(mbs "$lz4_c")" \
  "$(stat -c %s "$scratch/file.lz4")" 1.00
printf '%-22s %9.3f %7s %12s %9s\n' "qsp decompress" "$qsp_d" "$(mbs "$qsp_d")" "" "$(ratio "$qsp_d" "$lz4_d")"
printf '%-22s %9.3f %7s %12s %9s\n' "lz4 -d" "$lz4_d" "$(mbs "$lz4_d")" "" 1.00
echo
echo "x_lz4: qsp's time divided by lz4's (below 1: qsp is faster); goal: compress <= 0.8."
