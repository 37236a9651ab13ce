# shellcheck shell=bash
# Wall-clock timing shared by the whole-process benchmarks; sourced.

now() { date +%s.%N; }

# fastest_run ROUNDS PREPARE COMMAND...: runs PREPARE, then COMMAND (its
# output dropped), ROUNDS times and prints the fastest wall time of COMMAND
# in seconds. Fails, saying so, when COMMAND fails.
fastest_run() {
  local rounds=$1 prepare=$2
  shift 2
  local fastest="" start end took i
  for ((i = 0; i < rounds; i++)); do
    "$prepare"
    start=$(now)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    end=$(now)
    took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
    if [ -z "$fastest" ] || awk -v t="$took" -v f="$fastest" 'BEGIN { exit !(t < f) }'; then
      fastest=$took
    fi
  done
  echo "$fastest"
}
