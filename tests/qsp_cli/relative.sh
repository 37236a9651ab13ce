# --relative stores names below the folder, as if it were a drive root: the
# archive then expands straight into the destination, subfolders kept; an
# archive inside the packed folder is still left out. The folder is entered
# only after everything was checked, so a relative archive path is still
# taken from where the tool started. A file is stored under its bare name.
make_tree
rc qsp a t.qsp tree -r --relative
rc qsp l t.qsp
rc qsp x t.qsp out -y
for f in a.txt B.TXT notes.md sub/c.txt sub/deeper/d.bin; do
  cmp "tree/$f" "out/$f" && echo "same: $f"
done
rc qsp a tree/inside.qsp tree --relative
rc qsp l tree/inside.qsp
rc qsp a t2.qsp tree/a.txt tree/sub --relative
qsp l t2.qsp
