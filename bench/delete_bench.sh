#!/usr/bin/env bash
# Deleting many entries against deleting one: packs ENTRIES small files (each
# a few kilobytes, so the archive has some weight), then times, on a fresh
# copy of the archive each time,
#   - `qsp d` of one entry near the end,
#   - `qsp d` of the last COUNT entries in one call,
#   - COUNT calls of `qsp d`, one entry each (what deleting them one after
#     another costs),
# and prints wall times, each also as a ratio to the single delete.
#   bench/delete_bench.sh [QSP] [ENTRIES] [COUNT]
# QSP defaults to build/native/qsp; ENTRIES to 5000, COUNT to 50.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
qsp=${1:-$root/build/native/qsp}
entries=${2:-5000}
count=${3:-50}
qsp=$(cd "$(dirname "$qsp")" 2>/dev/null && pwd)/$(basename "$qsp")
[ -x "$qsp" ] || { echo "no qsp at $qsp (build first, or pass its path)" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/delete_bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir tree
head -c $((entries * 3000)) /dev/urandom | base64 > blob
split -d -a 5 -n "l/$entries" --additional-suffix=.txt blob tree/f
"$qsp" a base.qsp tree --relative >/dev/null
names=()
for ((i = entries - count; i < entries; i++)); do names+=("$(printf 'f%05d.txt' "$i")"); done

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

cp base.qsp a.qsp
start=$(now); "$qsp" d a.qsp "${names[0]}" >/dev/null; one=$(since "$start")
cp base.qsp a.qsp
start=$(now); "$qsp" d a.qsp "${names[@]}" >/dev/null; many=$(since "$start")
cp base.qsp a.qsp
start=$(now)
for name in "${names[@]}"; do "$qsp" d a.qsp "$name" >/dev/null; done
each=$(since "$start")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'archive: %d entries, %d bytes\n\n' "$entries" "$(wc -c < base.qsp)"
printf '%-34s %9s %8s\n' what seconds x_one
printf '%-34s %9s %8s\n' "delete 1 entry" "$one" 1.00
printf '%-34s %9s %8s\n' "delete $count entries, one call" "$many" "$(ratio "$many" "$one")"
printf '%-34s %9s %8s\n' "delete $count entries, $count calls" "$each" "$(ratio "$each" "$one")"
