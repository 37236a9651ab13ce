#!/usr/bin/env bash
# A link planted at a target inside an existing install folder is replaced,
# never written through: makes the folder with a link to a file outside it
# (Wine shows such a link as a plain file) and lets the GUI test install
# over it; then checks the file outside from here.
#   installer_link.sh SCREENSHOTS installer_scripted_gui_test.exe
set -eu
shots=$1 driver=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/target"
printf 'the victim' > "$work/victim.txt"
touch -d 2001-01-01 "$work/victim.txt"
ln -s "$work/victim.txt" "$work/target/a.txt"
INSTALL_LINK_DIR="Z:$work" bash "$(dirname "$0")/run-gui-test.sh" "$shots" "$driver" \
  --gtest_filter=InstallerLink.*
[ "$(cat "$work/victim.txt")" = "the victim" ] || { echo "written through the link"; exit 1; }
[ ! -L "$work/target/a.txt" ] || { echo "the link is still there"; exit 1; }
[ "$(cat "$work/target/a.txt")" = "file a" ] || { echo "a.txt not installed"; exit 1; }
echo "link replaced, the file outside untouched"
