# compress / decompress: the stream bytes, and the round trip for sizes
# around the 16384-byte piece.
put abc 'abc'
qsp compress abc abc.klzc && hex abc.klzc
: > empty
qsp compress empty empty.klzc && hex empty.klzc
head -c 20 /dev/zero | tr '\0' 'A' > a20
qsp compress a20 a20.klzc && hex a20.klzc
for size in 1 16383 16384 16385 50000; do
  head -c $size /dev/urandom > r$size
  qsp compress r$size r$size.klzc && qsp decompress r$size.klzc r$size.back &&
    cmp r$size r$size.back && echo "random $size ok"
done
rc qsp decompress empty.klzc empty.back
wc -c < empty.back
rc qsp compress missing out
