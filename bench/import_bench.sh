#!/usr/bin/env bash
# streetmap import of a real-size road layer (make_bench_roads: 100,000
# segments of OpenStreetMap-like ways in longitude and latitude) with
# --dry-run, the way a user first looks at such a layer, against ogr2ogr
# copying the same layer to a GeoPackage. Paired runs in alternation; the
# target is a median of the pairwise ratios <= 1.0. Prints one table and
# keeps it in bench/RESULTS.md between its own markers.
#   bench/import_bench.sh BIN_DIR [PAIRS] [WARMUP]
# BENCH_RECORD=0 leaves bench/RESULTS.md alone.
set -euo pipefail
. "$(dirname "$0")/table_lib.sh"
bin=$(cd "$1" && pwd)
pairs=${2:-21}
warmup=${3:-3}
record=${BENCH_RECORD:-1}
command -v ogr2ogr >/dev/null || { echo "import bench: ogr2ogr is missing (Debian package gdal-bin)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/importbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bin/make_bench_roads" roads.geojson
import=("$bin/streetmap" import roads.geojson --dry-run --class-map osm --fit --simplify 2 --snap 2 --lines-only)

# One run of each, checked, before anything is measured: the dry run reads
# the whole layer and says how much it holds.
# It holds ten times what a street file holds: the dry run reports it and
# ends with status 1.
status=0
"${import[@]}" >dry-run.txt 2>&1 || status=$?
[ "$status" = 1 ] && grep -q '^segments: ' dry-run.txt ||
  { echo "import bench: the dry run did not report the layer (status $status):" >&2; cat dry-run.txt >&2; exit 1; }
ogr2ogr -f GPKG check.gpkg roads.geojson
features=$(ogrinfo -ro -so check.gpkg roads | awk -F': ' '/^Feature Count/ { print $2 }')
[ "$features" = 5100 ] || { echo "import bench: the GeoPackage holds $features features" >&2; exit 1; }

echo "import bench: timing $pairs pairs after $warmup warm-up pairs"
"$bin/bench_runner" time "$pairs" "$warmup" status=1 "${import[@]}" \
  :: rm=ogr.gpkg ogr2ogr -f GPKG ogr.gpkg roads.geojson >time.import

table="$work/table.md"
{
  echo "| Measure | streetmap | ogr2ogr | streetmap / ogr2ogr, median of pairwise ratios | Target |"
  echo "|---|---|---|---|---|"
  printf '| %s | %s µs | %s: %s µs | **%s** (IQR %s–%s, range %s–%s) | ≤ 1.0: %s |\n' \
    "import roads.geojson --dry-run --class-map osm --fit --simplify 2 --snap 2 --lines-only, median of $pairs runs" \
    "$(value time.import a_median_us)" "copy to a GeoPackage" "$(value time.import b_median_us)" \
    "$(value time.import ratio_median)" "$(value time.import ratio_q1)" "$(value time.import ratio_q3)" \
    "$(value time.import ratio_min)" "$(value time.import ratio_max)" \
    "$(verdict "$(value time.import ratio_median)" 1.0)"
  echo
  echo "The layer: 5100 ways, 102000 segments, $(stat -c %s roads.geojson) bytes of GeoJSON in longitude and latitude. What the dry run said:"
  echo
  sed 's/^/    /' dry-run.txt
  echo
  echo "$(nproc) cores, load average at the end: $(cut -d' ' -f1-3 /proc/loadavg). GDAL $(gdal-config --version 2>/dev/null || ogrinfo --version | awk '{print $2}' | tr -d ,)."
  echo "Made by \`bench/import_bench.sh\` on $(date -u '+%Y-%m-%d %H:%M') UTC."
} >"$table"
cat "$table"
[ "$record" = 1 ] && record_table import "streetmap import of a real-size layer" "$table"
exit 0
