# Archives that cannot be read exit 2; damaged data and cut archives exit 1;
# a file that is not an archive is never written to; expanding a cut archive
# exits 1.
make_tree
qsp a t.qsp tree >/dev/null
rc qsp l missing.qsp
printf 'PK\003\004 not ours' > other.zip
rc qsp l other.zip
rc qsp a other.zip tree
cat other.zip; echo
rc qsp x other.zip out
rc qsp a new.qsp no-such-folder
# Spoil the block length inside the last entry's stream (its 15 bytes of
# data end 4 bytes before the end: "KLZC", the length, the block).
cp t.qsp bad.qsp
size=$(wc -c < bad.qsp)
printf '\377\377' | dd of=bad.qsp bs=1 seek=$(( size - 15 )) conv=notrunc 2>/dev/null
rc qsp t bad.qsp
head -c $(( size - 6 )) t.qsp > cut.qsp
rc qsp l cut.qsp
# Expanding the cut archive keeps what came before the cut and says so; a
# folder is no archive at all.
rc qsp x cut.qsp cutout --flat
ls cutout
mkdir folder.qsp
rc qsp x folder.qsp out
