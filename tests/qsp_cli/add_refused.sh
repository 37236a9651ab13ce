# An add extends only what it can extend safely: an archive damaged behind
# its entries is refused and left byte for byte (as a file that is not an
# archive is, case damaged). Names no reader could expand are left out with
# their reason. A note left beside an archive by a killed add makes the next
# reader put the archive back first.
make_tree
qsp a t.qsp tree >/dev/null
size=$(wc -c < t.qsp)
head -c $(( size - 6 )) t.qsp > cut.qsp
cp cut.qsp cut.before
rc qsp a cut.qsp tree
cmp cut.qsp cut.before && echo "cut.qsp unchanged"

put names/ok.txt 'ok'
put 'names/10:30 meeting.txt' 'colon'
put names/aux.c 'device'
put names/COM0 'device'
put 'names/back\slash.txt' 'backslash'
put 'names/trailing.' 'dot'
put 'names/dir /inside.txt' 'space'
rc qsp a n.qsp names -r
qsp l n.qsp | sed -n 's/.*  //p'

# A killed add: its entry cut short where the old total stood, and its note.
cp t.qsp k.qsp
head -c $(( size - 4 )) t.qsp > k.qsp
printf 'partial entry' >> k.qsp
perl -e 'open(F, "<:raw", $ARGV[0]) or die; seek(F, -4, 2); read(F, $tail, 4);
         binmode STDOUT; print "KQSPnote\x01\x00\x04\x00", pack("Q>", $ARGV[1]), $tail,
         "\0" x 4, "end.";' t.qsp "$size" > 'k.qsp.add.~!~'
rc qsp l k.qsp > /dev/null
cmp k.qsp t.qsp && echo "k.qsp put back"
ls k.qsp*
