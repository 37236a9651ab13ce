# Pack a tree with subfolders, list it, test it, expand it and compare: the
# files come back with their bytes and times; empty and dot-named files are
# left out; subfolders come before the files of their parent. -v names each
# file as it goes.
make_tree
rc qsp a -v t.qsp tree -r
rc qsp l t.qsp
rc qsp t t.qsp
rc qsp x t.qsp out --verbose
root="out/tree"
for f in a.txt B.TXT notes.md sub/c.txt sub/deeper/d.bin; do
  cmp "tree/$f" "$root/$f" && echo "$f $(date -u -r "$root/$f" '+%F %T')"
done
ls -A "$root"
