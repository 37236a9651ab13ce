#!/usr/bin/env bash
# Builds both trees and runs every test: natively under the sanitizers, then
# the same tests and the GUI tests as Windows programs under Wine.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/build.sh" || exit 1

status=0
echo "== native tests"
ctest --test-dir build/native --output-on-failure -j "$(nproc)" || status=1

echo "== Windows tests under Wine"
source "$root/scripts/wine-env.sh"
wine_env_start
trap wine_env_stop EXIT
# One at a time: the tests share one registry and one desktop.
ctest --test-dir build/win32 --output-on-failure || status=1
exit $status
