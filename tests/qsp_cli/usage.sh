# Bad usage exits 2 with a usage line on standard error.
rc qsp
rc qsp bogus
rc qsp a only.qsp
rc qsp a a.qsp tree -q
rc qsp x
rc qsp x a.qsp -p
rc qsp x a.qsp -p '*.txt' -e name
rc qsp x a.qsp -y -n
rc qsp x a.qsp d1 d2
rc qsp l
rc qsp t a.qsp extra
rc qsp d a.qsp
rc qsp compress one
rc qsp decompress one two three
rc qsp l --help
