# A stream cut inside its last block decodes the whole blocks before it, and the exit
# status says it was damaged.
head -c 40000 /dev/zero | tr '\0' 'x' > big
qsp compress big big.klzc
head -c $(( $(wc -c < big.klzc) - 3 )) big.klzc > cut.klzc
rc qsp decompress cut.klzc cut.out
wc -c < cut.out
qsp decompress cut.klzc cut2.out
