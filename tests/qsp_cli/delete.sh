# Deleting entries by stored name, without regard to case; a missing name is
# reported and exits 1.
make_tree
qsp a t.qsp tree -r >/dev/null
rc qsp d t.qsp 'tree\SUB\C.TXT'
rc qsp d -v t.qsp 'tree\a.txt' 'tree\nothere' tree/notes.md
qsp l t.qsp
rc qsp t t.qsp
# One name given twice takes the two entries of that name in turn.
qsp a twice.qsp tree >/dev/null
qsp a twice.qsp tree >/dev/null
rc qsp d -v twice.qsp 'tree\a.txt' 'tree\A.TXT' 'tree\a.txt'
qsp l twice.qsp | tail -n 1
# Through a link, the archive it names is rewritten and the link stays.
mkdir via
ln -s ../t.qsp via/link.qsp
rc qsp d via/link.qsp 'tree\B.TXT'
test -L via/link.qsp && echo "via/link.qsp is still a link"
qsp l t.qsp | tail -n 1
