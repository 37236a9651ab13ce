# qsp l --json: one object per entry (name, size, packed size, time in ISO
# 8601 UTC, attributes), read back by Python's json; names with quotes,
# backslashes, control characters and bytes above 127 come through exactly;
# a damaged entry has no size.
make_archive odd.qsp 'plain.txt' $'quote"back\\slash' $'esc\x1b[2J\nnl' $'caf\xe9.txt'
qsp l --json odd.qsp > odd.json
python3 - odd.json <<'PY'
import json, sys
entries = json.load(open(sys.argv[1]))
for e in entries:
    name = e["name"].encode("latin-1")
    print(repr(name), e["size"], e["packed"], e["time"], e["attributes"], sorted(e))
PY
make_tree
qsp a t.qsp tree -r -q
cp t.qsp bad.qsp
size=$(wc -c < bad.qsp)
printf '\377\377' | dd of=bad.qsp bs=1 seek=$(( size - 15 )) conv=notrunc 2>/dev/null
qsp l --json bad.qsp > bad.json; echo "rc=$?"
python3 -c 'import json, sys
for e in json.load(open(sys.argv[1])): print(e["name"], e["size"], e["packed"])' bad.json
: > empty.qsp
qsp l --json empty.qsp | python3 -c 'import json, sys; print(json.load(sys.stdin))'
