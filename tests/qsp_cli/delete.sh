# Deleting entries by stored name, without regard to case; a missing name is
# reported and exits 1.
make_tree
qsp a t.qsp tree -r >/dev/null
rc qsp d t.qsp 'tree\SUB\C.TXT'
rc qsp d -v t.qsp 'tree\a.txt' 'tree\nothere' tree/notes.md
qsp l t.qsp
rc qsp t t.qsp
