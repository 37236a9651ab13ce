# The exit status, the same in every command: 0 all done, 1 some files or
# entries failed, 2 bad usage or nothing could be done.
make_tree
qsp a -q t.qsp tree -r
cp t.qsp bad.qsp
size=$(wc -c < bad.qsp)
printf '\377\377' | dd of=bad.qsp bs=1 seek=$(( size - 15 )) conv=notrunc 2>/dev/null
head -c $(( size - 6 )) t.qsp > cut.qsp
printf 'PK not ours' > other.zip
qsp compress tree/B.TXT b.klzc
head -c 5 b.klzc > cut.klzc
{ printf 'MZ'; head -c 45054 /dev/zero; } > stub.bin
while read -r args; do
  qsp $args >/dev/null 2>&1
  printf 'rc=%s  qsp %s\n' "$?" "$args"
done <<'TABLE'
a -q new.qsp tree/a.txt
a -q new.qsp tree/a.txt tree/empty
a -q new.qsp missing
a -q other.zip tree
x -q t.qsp out
x -q t.qsp out -e none
x -q bad.qsp out2 -y
x -q other.zip out
x -q t.qsp tree/a.txt
l t.qsp
l cut.qsp
l other.zip
t t.qsp
t bad.qsp
t missing.qsp
d -q new.qsp tree\a.txt
d -q t.qsp none
d -q other.zip none
compress tree/a.txt a.klzc
compress tree/a.txt a.klzc
compress missing m.klzc
compress tree/a.txt no-folder/a.klzc
decompress b.klzc b.txt
decompress cut.klzc cut.txt
decompress b.klzc b.txt
sfx -q --stub stub.bin t.qsp
sfx -q --stub stub.bin t.qsp
sfx -q -o t2.exe --stub missing t.qsp
bogus
TABLE
