#!/usr/bin/env bash
# Packs and expands one tree with qsp and with the usual archivers in the same
# run, and prints wall times and sizes, with each time as a ratio to qsp's.
# The tree: the shared corpus (when present) and /usr/include, copied into a
# scratch folder with links resolved so that every tool sees the same files.
#   bench/pack_bench.sh [QSP] [ROUNDS] [JOBS]
# QSP defaults to build/native/qsp; each figure is the best of ROUNDS runs
# (default 3); JOBS is qsp's -j (default: qsp's own, one thread per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
qsp=${1:-$root/build/native/qsp}
rounds=${2:-3}
jobs=()
[ -n "${3:-}" ] && jobs=(-j "$3")
corpus="$root/../shared/corpus"
qsp=$(cd "$(dirname "$qsp")" 2>/dev/null && pwd)/$(basename "$qsp")
[ -x "$qsp" ] || { echo "no qsp at $qsp (build first, or pass its path)" >&2; exit 2; }
for tool in tar lz4 zip unzip gzip; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pack_bench.XXXXXX")
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p tree
[ -d "$corpus" ] && cp -rL "$corpus" tree/corpus 2>/dev/null || true
cp -rL /usr/include tree/include 2>/dev/null || true
# qsp leaves empty and dot-named files out; so do the others here, to compare
# like with like.
chmod -R u+w tree
find tree \( -name '.*' -o -empty \) -type f -delete
files=$(find tree -type f | wc -l)
bytes=$(du -sb tree | cut -f1)
export QSP_TMP="$scratch/tmp"
mkdir -p "$QSP_TMP"

# shellcheck source=timing.sh
source "$root/bench/timing.sh"

# best NAME COMMAND...: runs the command ROUNDS times (each after `prepare`)
# and stores the fastest wall time in times[NAME].
declare -A times
best() {
  local name=$1
  shift
  times[$name]=$(fastest_run "$rounds" prepare "$@") || exit 1
}

prepare() { rm -f out.qsp out.tar out.tar.lz4 out.zip out.tar.gz; }
best qsp_pack env TMPDIR="$QSP_TMP" "$qsp" a "${jobs[@]}" out.qsp tree -r
best tar_pack tar cf out.tar tree
best lz4_pack sh -c 'tar cf - tree | lz4 -1 -q > out.tar.lz4'
best zip_pack zip -1 -r -q out.zip tree
best gzip_pack sh -c 'tar cf - tree | gzip -1 > out.tar.gz'
env TMPDIR="$QSP_TMP" "$qsp" a out.qsp tree -r >/dev/null
tar cf out.tar tree
tar cf - tree | lz4 -1 -q > out.tar.lz4
zip -1 -r -q out.zip tree
tar cf - tree | gzip -1 > out.tar.gz
declare -A sizes=(
  [qsp]=$(wc -c < out.qsp) [tar]=$(wc -c < out.tar) [lz4]=$(wc -c < out.tar.lz4)
  [zip]=$(wc -c < out.zip) [gzip]=$(wc -c < out.tar.gz))

prepare() { rm -rf dest; mkdir dest; }
best qsp_expand env TMPDIR="$QSP_TMP" "$qsp" x "${jobs[@]}" out.qsp dest -y
best tar_expand tar xf out.tar -C dest
best lz4_expand sh -c 'lz4 -dc out.tar.lz4 | tar xf - -C dest'
best zip_expand unzip -q out.zip -d dest
best gzip_expand sh -c 'gzip -dc out.tar.gz | tar xf - -C dest'

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'tree: %d files, %d bytes; best of %d runs; qsp %s\n\n' "$files" "$bytes" "$rounds" \
  "${jobs[*]:-with one thread per core}"
printf '%-14s %9s %8s %9s %8s %12s %6s\n' tool pack_s x_qsp expand_s x_qsp size_bytes ratio
for tool in qsp tar lz4 zip gzip; do
  label=$tool
  case $tool in
    tar) label="tar";;
    lz4) label="tar|lz4 -1";;
    zip) label="zip -1";;
    gzip) label="tar|gzip -1";;
  esac
  pack=${times[${tool}_pack]}
  expand=${times[${tool}_expand]}
  printf '%-14s %9.3f %8s %9.3f %8s %12d %5d%%\n' "$label" "$pack" \
    "$(ratio "$pack" "${times[qsp_pack]}")" "$expand" "$(ratio "$expand" "${times[qsp_expand]}")" \
    "${sizes[$tool]}" $(( ${sizes[$tool]} * 100 / bytes ))
done
echo
echo "x_qsp: the tool's time divided by qsp's (above 1: qsp is faster)."
echo "goals: qsp packs faster than zip -1 and tar|gzip -1; expands within 2x plain tar x."
printf 'qsp pack vs zip -1: %s, vs tar|gzip -1: %s; qsp expand / tar x: %s\n' \
  "$(ratio "${times[zip_pack]}" "${times[qsp_pack]}")" \
  "$(ratio "${times[gzip_pack]}" "${times[qsp_pack]}")" \
  "$(ratio "${times[qsp_expand]}" "${times[tar_expand]}")"
