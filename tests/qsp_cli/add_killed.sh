# An add killed at any moment leaves the archive old or new, never cut: the
# next program that opens it (here l and t) puts back what the add left. A
# stop asked with SIGTERM or SIGINT is finished by qsp itself before it ends.
# The temporary file of a killed add goes with the next add, and that add's
# files are found by every reader.
make_tree
# (qsp runs in the background by its own name: killing a function's subshell
# would leave qsp running.)
mkdir -p big
for i in $(seq 1 30); do seq $((i * 1000)) $((i * 1000 + 120000)) > "big/f$i.txt"; done
qsp a base.qsp tree >/dev/null
qsp l base.qsp > old.list
cp base.qsp full.qsp
start=$(date +%s%N)
qsp a full.qsp big >/dev/null
span=$(( ($(date +%s%N) - start) / 1000 ))   # microseconds
qsp l full.qsp > new.list
cmp -s old.list new.list && echo "the add changed nothing?"

# Prints "old" or "new" for k.qsp as the next opener finds it, or what is wrong.
judge() {
  qsp l k.qsp > now.list 2>now.err || { echo "l failed: $(cat now.err)"; return; }
  qsp t k.qsp > /dev/null 2>&1 || { echo "t failed"; return; }
  [ -e k.qsp.add.~!~ ] && { echo "note left after l"; return; }
  if cmp -s now.list old.list; then echo old
  elif cmp -s now.list new.list; then echo new
  else echo "neither old nor new"; fi
}

# Sleeps for $1 microseconds.
pause() { sleep "$(printf '%d.%06d' $(( $1 / 1000000 )) $(( $1 % 1000000 )))"; }

kills=40
old=0 new=0 bad=0 sizes=""
for i in $(seq 0 $kills); do
  cp base.qsp k.qsp
  "$QSP" a k.qsp big >/dev/null 2>&1 &
  pid=$!
  pause $(( span * 2 * i / kills ))
  kill -KILL $pid 2>/dev/null
  wait $pid 2>/dev/null
  sizes="$sizes $(wc -c < k.qsp)"
  verdict=$(judge)
  case $verdict in old) old=$((old + 1)) ;; new) new=$((new + 1)) ;;
    *) bad=$((bad + 1)); echo "kill $i: $verdict" ;; esac
done
echo "SIGKILL: $old old, $new new, killed at $(echo $sizes | tr ' ' '\n' | sort -u | wc -l) archive sizes" >&2
[ $bad -eq 0 ] && echo "every killed add left the archive old or new"

for signal in TERM INT; do
  bad=0 stopped=0
  for i in $(seq 1 8); do
    cp base.qsp k.qsp
    "$QSP" a k.qsp big >/dev/null 2>add.err &
    pid=$!
    pause $(( span * i / 10 ))
    kill -$signal $pid 2>/dev/null
    wait $pid
    status=$?
    # qsp itself put the archive back: no note is left for anyone.
    if [ -e k.qsp.add.~!~ ]; then bad=$((bad + 1)); echo "$signal $i: note left"; fi
    verdict=$(judge)
    case "$status:$verdict" in
      0:new) ;;
      2:old) stopped=$((stopped + 1))
             grep -q 'interrupted; the archive was left as it was' add.err ||
               { bad=$((bad + 1)); echo "$signal $i: no message"; } ;;
      *) bad=$((bad + 1)); echo "$signal $i: exit $status, $verdict" ;;
    esac
  done
  echo "SIG$signal: $stopped of 8 adds stopped" >&2
  [ $bad -eq 0 ] && echo "SIG$signal: qsp put the archive back itself, or finished"
done

# A kill in the middle leaves a note and a temporary file; the next add
# puts the archive back, removes the file and adds where readers look.
cp base.qsp k.qsp
head -c 2000000 /dev/zero | tr '\0' 'z' > big/zz.txt
"$QSP" a k.qsp big >/dev/null 2>&1 &
pid=$!
pause $(( span / 2 ))
kill -KILL $pid; wait $pid 2>/dev/null
put more/late.txt 'late\n'
rc qsp a k.qsp more
ls "$TMPDIR"
qsp l k.qsp | grep -c 'late.txt'
qsp t k.qsp > /dev/null; echo "rc=$?"
