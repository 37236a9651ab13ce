# On a terminal the overwrite question is asked: an unknown answer asks
# again, n keeps the file, a overwrites it and every later one.
put tree/a.txt 'abc'
put tree/b.txt 'def'
put tree/c.txt 'ghi'
qsp a t.qsp tree >/dev/null
qsp x t.qsp out --flat >/dev/null
for f in a b c; do echo changed > out/$f.txt; done
printf 'x\nn\na\n' | script -qec "$QSP x t.qsp out --flat" /dev/null > tty.txt
echo "questions: $(grep -c 'Do you want to overwrite it?' tty.txt)"
grep -o '[0-9] files* expanded into out' tty.txt
for f in a b c; do echo "$f: $(cat out/$f.txt)"; done
