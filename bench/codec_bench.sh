#!/usr/bin/env bash
# Runs the codec benchmark of one tree and prints its table: native, or the
# Windows build in this repository's private Wine environment.
#   bench/codec_bench.sh native|win32 [FOLDER] [--rounds N] [--all]
# FOLDER: a folder of input files (bench/make-mix.sh makes the held-out mix
# in build/mix); without it the shared corpus or generated inputs.
# The Windows build exists once bench/setup-win32-lz4.sh has fetched the LZ4
# sources and the Windows tree was built again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-}
shift || true
args=()
for a in "$@"; do
  # A folder argument becomes an absolute path; Windows sees the host's
  # file system as drive Z:.
  if [ "${a#-}" = "$a" ] && [ -d "$a" ]; then
    a=$(cd "$a" && pwd)
    [ "$tree" = win32 ] && a="Z:$a"
  fi
  args+=("$a")
done
case $tree in
  native)
    exec "$root/build/native/bench/codec_bench" "${args[@]}";;
  win32)
    exe="$root/build/win32/bench/codec_bench.exe"
    [ -f "$exe" ] || { echo "no $exe: run bench/setup-win32-lz4.sh, then scripts/build.sh" >&2; exit 2; }
    # shellcheck source=../scripts/wine-env.sh
    source "$root/scripts/wine-env.sh"
    wine_env_start
    status=0
    wine "$exe" "${args[@]}" || status=$?
    wine_env_stop
    exit $status;;
  *)
    echo "usage: bench/codec_bench.sh native|win32 [FOLDER] [--rounds N] [--all]" >&2
    exit 2;;
esac
