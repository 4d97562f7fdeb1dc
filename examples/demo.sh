#!/usr/bin/env bash
# Converts the bundled example map with mapgen and shows the dialogue and
# the result. Usage: demo.sh BIN_DIR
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
