#!/usr/bin/env bash
# Converts the bundled example map with mapgen, then back to text with
# mapdump and to a street file again with mapgen, and shows the dialogues
# and that the round trip gave the same street file. Usage: demo.sh BIN_DIR
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/mapdemo.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/streets.txt" "$here/mapinfo.txt" "$work/"
cd "$work"

echo "== mapgen: streets.txt and mapinfo.txt to lakeside.str, with address information"
echo "   answers: streets.txt / mapinfo.txt / lakeside.str / y"
status=0
printf 'streets.txt\nmapinfo.txt\nlakeside.str\ny' | "$bin/mapgen" || status=$?
echo
echo "== exit status: $status"
echo "== lakeside.str: $(wc -c < lakeside.str) bytes; the first and last blocks:"
head -c 128 lakeside.str | od -A d -t x1z -v
echo "   ... and the last three address records, 20 bytes each:"
size=$(wc -c < lakeside.str)
od -A d -t x1z -v -j $((size - 60)) lakeside.str
[ "$status" -eq 0 ]

echo
echo "== mapdump: lakeside.str back to back.txt and back.inf, with address information"
echo "   answers: lakeside.str / back.txt / back.inf / y"
printf 'lakeside.str\nback.txt\nback.inf\ny' | "$bin/mapdump" || status=$?
echo
echo "== exit status: $status"
[ "$status" -eq 0 ]
echo "== back.txt, the first six of its $(wc -l < back.txt) lines (each ends with CR LF):"
head -n 6 back.txt | tr -d '\r'
echo "== back.inf:"
tr -d '\r' < back.inf

# Street text and map information to a street file, quietly.
convert() {
  printf '%s\n%s\n%s\ny' "$1" "$2" "$3" | "$bin/mapgen" > "$3.log" || {
    cat "$3.log"
    echo
    echo "== mapgen failed on $1"
    exit 1
  }
}

echo
echo "== mapgen again: back.txt and back.inf to lakeside2.str"
convert back.txt back.inf lakeside2.str
if cmp -s lakeside.str lakeside2.str; then
  echo "== cmp lakeside.str lakeside2.str: the same, byte for byte"
else
  # The one change the formats allow here: an address text field left
  # empty in the street text comes back as ".".
  changed=$(cmp -l lakeside.str lakeside2.str || true)
  if [ "$(wc -c < lakeside.str)" -ne "$(wc -c < lakeside2.str)" ] ||
     echo "$changed" | awk '$2 != 0 || $3 != 56 { bad = 1 } END { exit !bad }'; then
    echo "== cmp lakeside.str lakeside2.str: they differ"
    echo "$changed"
    exit 1
  fi
  echo "== cmp lakeside.str lakeside2.str: the same but for $(echo "$changed" | wc -l) address text" \
       "field(s) left empty in streets.txt, which come back as \".\":"
  segments=$(( $(od -A n -t d2 -j 100 -N 2 lakeside.str) + 1 ))
  names=$(( $(od -A n -t d2 -j $((102 + 12 * segments)) -N 2 lakeside.str) + 1 ))
  echo "$changed" | awk -v tail=$((304 + 12 * segments + 30 * names)) '{
    at = $1 - 1 - tail
    field = at % 20 == 4 ? "first suffix" : at % 20 == 11 ? "second suffix" : "zip code"
    printf "   byte %d: 00 became 2e, the %s of line %d\n", $1 - 1, field, int(at / 20) + 1 }'
  echo "== once more: lakeside2.str to text and back to lakeside3.str"
  printf 'lakeside2.str\nback2.txt\nback2.inf\ny' | "$bin/mapdump" > back2.log || { cat back2.log; exit 1; }
  convert back2.txt back2.inf lakeside3.str
  cmp lakeside2.str lakeside3.str
  echo "== cmp lakeside2.str lakeside3.str: the same, byte for byte"
fi
