#!/usr/bin/env bash
# The GDAL driver StreetFile on the largest map: ogr2ogr from the street
# file to a GeoPackage through the driver against streetmap export of the
# same map, and ogrinfo -al -q of the street file against ogrinfo -al -q of
# the same map as a GeoPackage. Paired runs in alternation; the targets are
# medians of the pairwise ratios <= 1.1 and <= 1.5. Prints one table and
# keeps it in bench/RESULTS.md between its own markers.
#
# Environment: BENCH_PAIRS (default 41), BENCH_WARMUP (5), BENCH_RECORD=0
# to leave bench/RESULTS.md alone, BENCH_BIN to take the programs from
# another build tree than the release preset's (its ../gdalplugins holds
# the driver).
set -euo pipefail
. "$(dirname "$0")/table_lib.sh"
cd "$(dirname "$0")/.."
root=$(pwd)
pairs=${BENCH_PAIRS:-41}
warmup=${BENCH_WARMUP:-5}
record=${BENCH_RECORD:-1}
command -v ogr2ogr >/dev/null || { echo "driver bench: ogr2ogr is missing (Debian package gdal-bin)" >&2; exit 1; }

if [ -z "${BENCH_BIN:-}" ]; then
  echo "driver bench: building the release preset"
  cmake --preset release >/dev/null
  cmake --build --preset release --target mapgen streetmap streetmap_gis ogr_StreetFile make_bench_map bench_runner \
    -- -j2 >/dev/null
  bin="$root/build-release/bin"
else
  bin=$BENCH_BIN
fi
plugins=$(cd "$bin/../gdalplugins" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/driverbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bin/make_bench_map" .
printf 'streets.txt\nmapinfo.txt\nmap.str\ny' | "$bin/mapgen" >/dev/null

# One run of each, checked, before anything is measured: the driver's
# GeoPackage is export's, and the street file is read through the driver.
export GDAL_DRIVER_PATH=$plugins
"$bin/streetmap" export map.str -o map.gpkg
ogr2ogr -f GPKG check.gpkg map.str
[ "$(ogrinfo -ro -al check.gpkg | tail -n +2)" = "$(ogrinfo -ro -al map.gpkg | tail -n +2)" ] ||
  { echo "driver bench: the driver's GeoPackage is not export's" >&2; exit 1; }
ogrinfo -ro -so map.str streets | grep -q "using driver \`StreetFile' successful" ||
  { echo "driver bench: ogrinfo does not read map.str through the driver" >&2; exit 1; }
segments=$(ogrinfo -ro -so map.str streets | awk -F': ' '/^Feature Count/ { print $2 }')
[ "$segments" = 4001 ] || { echo "driver bench: the driver gives $segments features" >&2; exit 1; }

echo "driver bench: timing $pairs pairs after $warmup warm-up pairs"
"$bin/bench_runner" time "$pairs" "$warmup" rm=ogr.gpkg ogr2ogr -f GPKG ogr.gpkg map.str \
  :: rm=out.gpkg "$bin/streetmap" export map.str -o out.gpkg >time.export
"$bin/bench_runner" time "$pairs" "$warmup" ogrinfo -ro -al -q map.str \
  :: ogrinfo -ro -al -q map.gpkg >time.read

table="$work/table.md"
{
  echo "| Measure | through the driver | against | driver / against, median of pairwise ratios | Target |"
  echo "|---|---|---|---|---|"
  row() {  # label file against-label limit
    printf '| %s | %s µs | %s: %s µs | **%s** (IQR %s–%s, range %s–%s) | ≤ %s: %s |\n' "$1" \
      "$(value "$2" a_median_us)" "$3" "$(value "$2" b_median_us)" "$(value "$2" ratio_median)" \
      "$(value "$2" ratio_q1)" "$(value "$2" ratio_q3)" "$(value "$2" ratio_min)" "$(value "$2" ratio_max)" \
      "$4" "$(verdict "$(value "$2" ratio_median)" "$4")"
  }
  row "ogr2ogr -f GPKG from map.str, median of $pairs runs" time.export "streetmap export map.str -o out.gpkg" 1.1
  row "ogrinfo -al -q map.str, median of $pairs runs" time.read "ogrinfo -al -q map.gpkg" 1.5
  echo
  echo "Largest map: 4001 segments, 1501 names, with address records; street file $(wc -c <map.str) bytes,"
  echo "GeoPackage $(wc -c <map.gpkg) bytes. GDAL $(gdal-config --version 2>/dev/null || ogr2ogr --version)."
  echo "Machine: $(nproc) cores, $(uname -sr); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Made by \`bash bench/driver_bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')."
} >"$table"
echo
cat "$table"

if [ "$record" = "1" ]; then
  record_table driver "The GDAL driver StreetFile against export and a GeoPackage" "$table"
fi
