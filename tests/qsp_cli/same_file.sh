# compress and decompress never destroy their input: the same file as input
# and output is refused however it is spelt (a link, a path through "..");
# an existing output is replaced only with -f; the output is written beside
# its target and appears only when complete.
put x.txt 'precious data\n'
cp x.txt keep.txt
ln -s x.txt alias.txt
mkdir sub
rc qsp compress x.txt x.txt
rc qsp compress -f x.txt alias.txt
rc qsp compress -f x.txt sub/../x.txt
cmp x.txt keep.txt && echo "x.txt intact"
qsp compress x.txt x.klzc
rc qsp decompress -f x.klzc x.klzc
cp x.klzc x2.klzc
ln -s x.klzc link.klzc
rc qsp decompress -f link.klzc x.klzc
cmp x.klzc x2.klzc && echo "x.klzc intact"
echo old > out.txt
rc qsp decompress x.klzc out.txt
cat out.txt
rc qsp decompress -f x.klzc out.txt
cat out.txt
rc qsp compress x.txt out.txt
rc qsp compress --force x.txt out.txt
qsp decompress out.txt - | cmp - x.txt && echo "out.txt replaced with the stream"
# A cut stream: what decoded is kept, under the output's name only.
head -c 40000 /dev/zero | tr '\0' 'x' > big
qsp compress big big.klzc
head -c $(( $(wc -c < big.klzc) - 3 )) big.klzc > cut.klzc
rc qsp decompress cut.klzc cut.out
wc -c < cut.out
# An output that cannot be written leaves nothing behind.
mkdir folder.out
rc qsp compress -f x.txt folder.out
rc qsp compress x.txt no-such-folder/x.klzc
echo "working files left: $(find . -name 'qsp~*' | wc -l)"
