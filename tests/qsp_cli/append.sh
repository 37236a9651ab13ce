# Adding to an existing archive appends and sums the totals; an empty file
# becomes a valid archive.
make_tree
qsp a t.qsp tree/sub -r >/dev/null
qsp a t.qsp tree -p 'a.*' >/dev/null
qsp l t.qsp
: > empty.qsp
rc qsp a empty.qsp tree/sub
head -c 4 empty.qsp; echo
qsp a fresh.qsp tree -p '*.none'
hex fresh.qsp
