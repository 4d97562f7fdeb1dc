#!/usr/bin/env bash
# streetmap import --split of a synthetic city (make_bench_roads FILE N: a
# street grid with curved arterials and long names, in longitude and
# latitude) against ogr2ogr copying the same layer to a GeoPackage, and the
# export of the tiles back to one GeoPackage against the same copy, at
# 30,000, 60,000 and 120,000 segments (and 1,000,000 with
# BENCH_MILLION=1), with the peak memory of each. Paired runs in
# alternation; the targets are medians of the pairwise ratios <= 1.5.
# Prints one table and keeps it in bench/RESULTS.md between its markers.
#   bench/split_bench.sh BIN_DIR [PAIRS] [WARMUP]
# BENCH_RECORD=0 leaves bench/RESULTS.md alone.
set -euo pipefail
. "$(dirname "$0")/table_lib.sh"
bin=$(cd "$1" && pwd)
pairs=${2:-15}
warmup=${3:-2}
record=${BENCH_RECORD:-1}
sizes="30000 60000 120000"
[ "${BENCH_MILLION:-0}" = 1 ] && sizes="$sizes 1000000"
command -v ogr2ogr >/dev/null || { echo "split bench: ogr2ogr is missing (Debian package gdal-bin)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/splitbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
table="$work/table.md"
{
  echo "| Segments | Measure | streetmap | ogr2ogr copy to a GeoPackage | streetmap / ogr2ogr, median of pairwise ratios | Peak memory, streetmap / ogr2ogr | Target |"
  echo "|---|---|---|---|---|---|---|"
} >"$table"
notes=""
for size in $sizes; do
  "$bin/make_bench_roads" "city$size.geojson" "$size"
  split=("$bin/streetmap" import "city$size.geojson" --class-map osm --lines-only --split "tiles$size")
  export=(rm="back$size.gpkg" "$bin/streetmap" export "tiles$size" -o "back$size.gpkg")
  copy=(rm="ogr$size.gpkg" ogr2ogr -f GPKG "ogr$size.gpkg" "city$size.geojson")
  # One run of each, checked, before anything is measured.
  "${split[@]}" 2>split.log || { echo "split bench: the split failed:" >&2; cat split.log >&2; exit 1; }
  tiles=$(grep -o '"file"' "tiles$size/index.geojson" | wc -l)
  "$bin/streetmap" export "tiles$size" -o "back$size.gpkg" 2>export.log
  roads=$(ogrinfo -ro -so "back$size.gpkg" streets | awk -F': ' '/^Feature Count/ { print $2 }')
  [ "$roads" -gt 0 ] || { echo "split bench: the export holds no roads" >&2; exit 1; }
  n=$pairs; w=$warmup
  [ "$size" -ge 1000000 ] && { n=5; w=1; }
  echo "split bench: $size segments, timing $n pairs after $w warm-up pairs"
  "$bin/bench_runner" time "$n" "$w" "${split[@]}" :: "${copy[@]}" >time.split
  "$bin/bench_runner" time "$n" "$w" "${export[@]}" :: "${copy[@]}" >time.export
  rss_split=$("$bin/bench_runner" rss "${split[@]}")
  rss_export=$("$bin/bench_runner" rss "${export[@]}")
  rss_copy=$("$bin/bench_runner" rss "${copy[@]}")
  for measure in split export; do
    f=time.$measure
    if [ "$measure" = split ]; then what="import --split ($tiles tiles)"; rss=$rss_split; else what="export of the tiles ($roads roads)"; rss=$rss_export; fi
    printf '| %s | %s, median of %s runs | %s µs | %s µs | **%s** (IQR %s–%s, range %s–%s) | %s / %s KiB | ≤ 1.5: %s |\n' \
      "$size" "$what" "$n" "$(value $f a_median_us)" "$(value $f b_median_us)" \
      "$(value $f ratio_median)" "$(value $f ratio_q1)" "$(value $f ratio_q3)" \
      "$(value $f ratio_min)" "$(value $f ratio_max)" "$rss" "$rss_copy" \
      "$(verdict "$(value $f ratio_median)" 1.5)" >>"$table"
  done
  notes="$notes $size: $(stat -c %s "city$size.geojson") bytes, load $(cut -d' ' -f1-3 /proc/loadavg);"
  rm -rf "tiles$size" "back$size.gpkg" "ogr$size.gpkg" "city$size.geojson"
done
{
  echo
  echo "The layers (GeoJSON in longitude and latitude) and the load average after each:$notes"
  echo "import --split --class-map osm --lines-only; export DIR -o back.gpkg; ogr2ogr -f GPKG of the same GeoJSON."
  echo "export writes one feature a road (each street of the grid runs the whole city, its pieces joined again across the tiles), so its time is mostly reading the tiles; ogr2ogr copies every way of the layer. Peak memory: import reads the whole layer into memory, as a single import does."
  echo "$(nproc) cores. GDAL $(gdal-config --version 2>/dev/null || ogrinfo --version | awk '{print $2}' | tr -d ,)."
  echo "Made by \`bench/split_bench.sh\` on $(date -u '+%Y-%m-%d %H:%M') UTC."
} >>"$table"
cat "$table"
[ "$record" = 1 ] && record_table split "streetmap import --split and export of a tile directory" "$table"
exit 0
