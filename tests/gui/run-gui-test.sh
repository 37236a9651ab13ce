#!/usr/bin/env bash
# Runs one GUI test program under Wine. On failure it saves a picture of the
# screen beside the build's other output (build/.../screenshots/NAME.png),
# so that what the user would have seen can be looked at.
#   run-gui-test.sh SCREENSHOT_DIR TEST.exe [ARGS...]
shots=$1
shift
wine "$@"
status=$?
if [ $status -ne 0 ] && [ -n "${DISPLAY:-}" ]; then
  mkdir -p "$shots"
  name=$(basename "$1" .exe)
  import -window root "$shots/$name.png" 2>/dev/null && echo "screenshot: $shots/$name.png"
fi
exit $status
