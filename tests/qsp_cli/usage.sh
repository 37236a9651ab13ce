# Bad usage exits 2 with the reason and the command's usage line on standard
# error; an option of another command is unknown here.
rc qsp
rc qsp bogus
rc qsp a only.qsp
rc qsp a a.qsp tree -z
rc qsp a a.qsp tree --bogus
rc qsp sfx -j 2 a.qsp
rc qsp l -q -v a.qsp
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
