#!/usr/bin/env bash
# The GIS side of make bench: on the largest map, streetmap export to a
# GeoPackage against GDAL's ogr2ogr converting streetmap's GeoJSON of the
# same map to a GeoPackage, and streetmap import of that GeoPackage against
# ogr2ogr converting its streets layer to GeoJSON. Paired runs in
# alternation; the target is a median of the pairwise ratios <= 1.0. Prints
# one table and keeps it in bench/RESULTS.md between its own markers.
#
# Environment: BENCH_PAIRS (default 41), BENCH_WARMUP (5), BENCH_RECORD=0
# to leave bench/RESULTS.md alone, BENCH_BIN to take the programs from
# another build tree than the release preset's.
set -euo pipefail
. "$(dirname "$0")/table_lib.sh"
cd "$(dirname "$0")/.."
root=$(pwd)
pairs=${BENCH_PAIRS:-41}
warmup=${BENCH_WARMUP:-5}
record=${BENCH_RECORD:-1}
command -v ogr2ogr >/dev/null || { echo "gis bench: ogr2ogr is missing (Debian package gdal-bin)" >&2; exit 1; }

if [ -z "${BENCH_BIN:-}" ]; then
  echo "gis bench: building the release preset"
  cmake --preset release >/dev/null
  cmake --build --preset release --target mapgen streetmap streetmap_gis make_bench_map bench_runner -- -j2 >/dev/null
  bin="$root/build-release/bin"
else
  bin=$BENCH_BIN
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/gisbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bin/make_bench_map" .
printf 'streets.txt\nmapinfo.txt\nmap.str\ny' | "$bin/mapgen" >/dev/null

# One run of each, checked, before anything is measured.
"$bin/streetmap" export map.str -o map.geojson
"$bin/streetmap" export map.str -o map.gpkg
"$bin/streetmap" import map.gpkg -o back.str -a
cmp -s map.str back.str || { echo "gis bench: the GeoPackage did not come back unchanged" >&2; exit 1; }
ogr2ogr -f GPKG check.gpkg map.geojson
ogr2ogr -f GeoJSON check.geojson map.gpkg streets
segments=$(ogrinfo -ro -so map.gpkg streets | awk -F': ' '/^Feature Count/ { print $2 }')
[ "$segments" = 4001 ] || { echo "gis bench: the GeoPackage holds $segments features" >&2; exit 1; }

echo "gis bench: timing $pairs pairs after $warmup warm-up pairs"
"$bin/bench_runner" time "$pairs" "$warmup" rm=out.gpkg "$bin/streetmap" export map.str -o out.gpkg \
  :: rm=ogr.gpkg ogr2ogr -f GPKG ogr.gpkg map.geojson >time.export
"$bin/bench_runner" time "$pairs" "$warmup" rm=out.str "$bin/streetmap" import map.gpkg -o out.str -a \
  :: rm=ogr.geojson ogr2ogr -f GeoJSON ogr.geojson map.gpkg streets >time.import

table="$work/table.md"
{
  echo "| Measure | streetmap | ogr2ogr | streetmap / ogr2ogr, median of pairwise ratios | Target |"
  echo "|---|---|---|---|---|"
  row() {  # label file ogr2ogr-label
    printf '| %s | %s µs | %s: %s µs | **%s** (IQR %s–%s, range %s–%s) | ≤ 1.0: %s |\n' "$1" \
      "$(value "$2" a_median_us)" "$3" "$(value "$2" b_median_us)" "$(value "$2" ratio_median)" \
      "$(value "$2" ratio_q1)" "$(value "$2" ratio_q3)" "$(value "$2" ratio_min)" "$(value "$2" ratio_max)" \
      "$(verdict "$(value "$2" ratio_median)" 1.0)"
  }
  row "export map.str to GeoPackage, median of $pairs runs" time.export "GeoJSON to GeoPackage"
  row "import that GeoPackage, median of $pairs runs" time.import "its streets to GeoJSON"
  echo
  echo "Largest map: 4001 segments, 1501 names, with address records; GeoJSON $(wc -c <map.geojson) bytes,"
  echo "GeoPackage $(wc -c <map.gpkg) bytes. GDAL $(gdal-config --version 2>/dev/null || ogr2ogr --version)."
  echo "Machine: $(nproc) cores, $(uname -sr); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Made by \`bash bench/gis_bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')."
} >"$table"
echo
cat "$table"

if [ "$record" = "1" ]; then
  record_table gis "streetmap export and import against ogr2ogr" "$table"
fi
