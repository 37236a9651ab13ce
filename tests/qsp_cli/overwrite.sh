# Existing files: kept in a pipe (with a note), kept with -n, replaced with
# -y (and -f, its other name), read-only ones included.
make_tree
qsp a t.qsp tree >/dev/null
qsp x t.qsp out --flat >/dev/null
echo changed > out/a.txt
chmod a-w out/notes.md
rc qsp x t.qsp out --flat
cat out/a.txt; echo
rc qsp x t.qsp out --flat -n
cat out/a.txt; echo
rc qsp x t.qsp out --flat -y
cat out/a.txt; echo
cat out/notes.md; ls -l out/notes.md | cut -c1-4
echo changed > out/a.txt
rc qsp x t.qsp out --flat -f -q
cat out/a.txt; echo
rc qsp x t.qsp out --flat -f -n
