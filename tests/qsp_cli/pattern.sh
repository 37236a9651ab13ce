# Patterns on adding (one folder, letters without regard to case) and on
# expanding, expanding without stored folders, and one entry by name.
make_tree
rc qsp a -v t.qsp tree -p '*.txt'
rc qsp a all.qsp tree -r
rc qsp x -v all.qsp flat --flat -p '*.TXT'
ls flat
rc qsp x all.qsp one -e tree/SUB/c.txt
find one -type f
rc qsp x all.qsp none -e 'no\such\entry'
