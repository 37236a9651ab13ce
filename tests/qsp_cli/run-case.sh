#!/usr/bin/env bash
# Runs one command-line case: CASE.sh in a fresh scratch folder with `qsp`
# standing for the tool under test, then compares its standard output with
# CASE.stdout.exact, its exit status with CASE.exit and, when present, its
# standard error with CASE.stderr.exact. The scratch folder's path is shown
# as @S in both its slash and its backslash form (stored names).
#   run-case.sh QSP CASES_DIR CASE
set -u
qsp_bin=$1
cases=$2
name=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qsp_cli.XXXXXX")
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tmp" "$scratch/work"

(
  cd "$scratch/work" || exit 99
  export TMPDIR="$scratch/tmp" QSP="$qsp_bin" CASES="$cases" LC_ALL=C TZ=UTC
  # shellcheck source=/dev/null
  source "$cases/lib.sh"
  source "$cases/$name.sh"
) >"$scratch/stdout" 2>"$scratch/stderr" </dev/null
status=$?

normalise() {
  S="$scratch" perl -pe 'BEGIN { $s = $ENV{S}; ($b = substr($s, 1)) =~ tr{/}{\\}; }
                         s/\Q$s\E/\@S/g; s/\Q$b\E/\@S/g;' "$1"
}

failed=0
if ! diff -u "$cases/$name.stdout.exact" <(normalise "$scratch/stdout"); then
  echo "== $name: standard output differs (above)"; failed=1
fi
if [ -f "$cases/$name.stderr.exact" ] &&
   ! diff -u "$cases/$name.stderr.exact" <(normalise "$scratch/stderr"); then
  echo "== $name: standard error differs (above)"; failed=1
fi
expected=$(cat "$cases/$name.exit")
if [ "$status" != "$expected" ]; then
  echo "== $name: exit status $status, expected $expected"; failed=1
fi
if [ $failed -ne 0 ]; then
  echo "-- standard error was:"; normalise "$scratch/stderr"
fi
exit $failed
