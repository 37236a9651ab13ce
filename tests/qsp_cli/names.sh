# Names as given: a relative path stays relative, "." and ".." parts are never
# stored, a path that climbs out is refused (nothing is written), an absolute
# path loses its root; files and folders, several in one call; a file given
# by name is that file only, not its case twin; a file the archive never
# takes is named on stderr (exit 1).
make_tree
put tree/A.TXT 'twin'
rc qsp a rel.qsp tree/sub ./tree/a.txt tree//notes.md
qsp l rel.qsp
rc qsp a dots.qsp tree/sub/../sub/deeper/ tree/./B.TXT
qsp l dots.qsp
rc qsp a out.qsp tree ../work/tree
rc qsp a out.qsp tree/sub/../../..
ls out.qsp 2>/dev/null || echo "out.qsp not written"
rc qsp a abs.qsp "$PWD/tree/a.txt" "$PWD/tree/sub/"
qsp l abs.qsp
cd tree
rc qsp a -r ../here.qsp .
cd ..
qsp l here.qsp
rc qsp a skip.qsp tree/a.txt tree/empty tree/.hidden
qsp l skip.qsp
