#!/usr/bin/env bash
# Converts the bundled example map with mapgen, then back to text with
# mapdump and to a street file again with mapgen, and shows the dialogues
# and that the round trip gave the same street file; then takes it through
# a GeoPackage and back, checks it and draws it (BIN_DIR/../demo/).
# Usage: demo.sh BIN_DIR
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
if cmp lakeside.str lakeside2.str; then
  echo "== cmp lakeside.str lakeside2.str: the same, byte for byte"
else
  echo "== the round trip changed the street file"
  exit 1
fi

echo
echo "== streetmap export: lakeside.str to lakeside.gpkg, a GeoPackage that a desktop GIS opens"
"$bin/streetmap" export lakeside.str -o lakeside.gpkg
if command -v ogrinfo > /dev/null; then
  ogrinfo -ro -so lakeside.gpkg streets | grep -E '^(Geometry|Feature Count|Extent):'
fi
echo "== streetmap import: lakeside.gpkg back to lakeside3.str, with address information"
"$bin/streetmap" import lakeside.gpkg -o lakeside3.str -a
if cmp lakeside.str lakeside3.str; then
  echo "== cmp lakeside.str lakeside3.str: the same, byte for byte"
else
  echo "== the round trip through the GeoPackage changed the street file"
  exit 1
fi

echo
echo "== streetmap check streets.txt: every problem at once, in the form editors jump to"
"$bin/streetmap" check streets.txt -i mapinfo.txt 2>&1
pictures=$(cd "$bin/.." && pwd)/demo
mkdir -p "$pictures"
echo "== streetmap draw: the map as a picture and as a web page"
"$bin/streetmap" draw streets.txt -i mapinfo.txt --style osm -o "$pictures/lakeside.png"
"$bin/streetmap" draw streets.txt -i mapinfo.txt --style osm -o "$pictures/lakeside.html"
echo "   $pictures/lakeside.png"
echo "   $pictures/lakeside.html (open it in a browser: drag, zoom, point at a street)"
