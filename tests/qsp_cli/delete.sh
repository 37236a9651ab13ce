# Deleting entries by stored name, without regard to case; a missing name is
# reported and exits 1.
make_tree
qsp a t.qsp tree -r >/dev/null
base="${PWD#/}"
base="${base//\//\\}\\tree"
rc qsp d t.qsp "$base\\SUB\\C.TXT"
rc qsp d t.qsp "$base\\a.txt" "$base\\nothere" "$base\\notes.md"
qsp l t.qsp
rc qsp t t.qsp
